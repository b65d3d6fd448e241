/*
 * Answers the attribute interface over AT-SPI by handing each read to an AtspiThread job and
 * waiting for it only up to a deadline. call() wraps a Read in a job that sets the libatspi
 * time-out, runs the AtspiReader on the target and records the application's bus name. When the
 * caller's wait runs out, the application's shared AtspiAppState is marked stalled. While stalled,
 * calls return none at once and post a probe, which clears the flag once the application answers a
 * ping or no bus name is known. Per-process state sits in a map of weak pointers, so it lives only
 * as long as some element holds it.
 */
#include <atspi/atspi.h>

#include "AtspiAccessibility.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "AtspiAppState.h"
#include "AtspiElement.h"
#include "AtspiError.h"
#include "AtspiReader.h"
#include "AtspiRef.h"
#include "AtspiReleaseQueue.h"
#include "AtspiThread.h"
#include "AtspiTree.h"
#include "platform/Log.h"

namespace {

// Counts a call as in flight for as long as its job exists, run or dropped.
class InFlight {
public:
    explicit InFlight(std::shared_ptr<AtspiAppState> app) : m_app(std::move(app)) {
        ++m_app->inFlight;
    }
    // Not copyable: a copy would decrement the shared count a second time.
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    ~InFlight() { --m_app->inFlight; }

private:
    std::shared_ptr<AtspiAppState> m_app;
};

// Null for a null element or one made by another backend; every caller turns that into none or
// false.
std::shared_ptr<const AtspiElement> asAtspi(const AXElement& element) {
    return std::dynamic_pointer_cast<const AtspiElement>(element);
}

}  // namespace

// The reader works in window-relative mode only under the wayland platform plugin; the thread and
// every element share one release queue.
AtspiAccessibility::AtspiAccessibility(std::function<bool()> trusted, QString advice)
    : m_trusted(std::move(trusted)),
      m_advice(std::move(advice)),
      m_ownPid(QCoreApplication::applicationPid()),
      m_systemWide(std::make_shared<AtspiAppState>()),
      m_releases(std::make_shared<AtspiReleaseQueue>()),
      m_reader(std::make_unique<AtspiReader>(
          m_ownPid, QGuiApplication::platformName() == QLatin1String("wayland"))),
      m_thread(std::make_unique<AtspiThread>(m_releases)) {
    // Switched on before any read, so that applications started from now on export their trees.
    m_switch.enable();
}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isProcessTrusted() const {
    // An empty function reads as untrusted instead of throwing bad_function_call.
    return m_trusted && m_trusted();
}

bool AtspiAccessibility::isProcessTrustedWithPrompt() {
    return isProcessTrusted();
}

bool AtspiAccessibility::isConnected() const {
    // Connecting is the thread's first job; waiting for one job after it settles the answer.
    m_thread->run([] {}, 5.0);
    return m_thread->isConnected();
}

// Elements of one process share a single state, and with it a single time-out and stall flag, for
// as long as any of them is alive. Otherwise expired entries are swept out and a fresh state is
// inserted.
std::shared_ptr<AtspiAppState> AtspiAccessibility::stateFor(qint64 pid) {
    if (auto existing = m_applications.value(pid).lock()) {
        return existing;
    }
    // Forget applications nobody holds an element of any more.
    for (auto it = m_applications.begin(); it != m_applications.end();) {
        // erase returns the following iterator, so the loop steps forward only past live entries.
        it = it->expired() ? m_applications.erase(it) : std::next(it);
    }
    auto state = std::make_shared<AtspiAppState>();
    m_applications.insert(pid, state);
    return state;
}

// The element starts without an AT-SPI object; AtspiReader looks it up on the thread at its first
// read.
AXElement AtspiAccessibility::applicationElement(qint64 pid) {
    return std::make_shared<AtspiElement>(AtspiElement::Kind::Application, pid, nullptr,
                                          stateFor(pid), m_releases);
}

// Every system-wide element shares m_systemWide, so a time-out set on one holds for all of them.
AXElement AtspiAccessibility::systemWideElement() {
    return std::make_shared<AtspiElement>(AtspiElement::Kind::SystemWide, 0, nullptr, m_systemWide,
                                          m_releases);
}

void AtspiAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
    // Non-finite values are ignored. Others are clamped to 1 ms..60 s: 0.0004 s gives 1 ms, and
    // 2.5 s gives 2500 ms. The state is shared, so the value applies to every element reached from
    // the same application element.
    if (auto target = asAtspi(element); target && std::isfinite(seconds)) {
        target->app()->timeoutMs = static_cast<int>(std::clamp(seconds * 1000.0, 1.0, 60000.0));
    }
}

std::optional<AXValue> AtspiAccessibility::call(const AXElement& element, Read read) {
    auto target = asAtspi(element);
    // This process's own application element reads as none without queuing any job.
    if (!target ||
        (target->kind() == AtspiElement::Kind::Application && target->pid() == m_ownPid)) {
        return std::nullopt;
    }
    const std::shared_ptr<AtspiAppState>& app = target->app();
    // A stalled application gets no read job; at most a probe is posted, and the caller gets none
    // at once.
    if (app->stalled) {
        probe(app);
        return std::nullopt;
    }
    const int timeoutMs = app->timeoutMs;
    // result and inFlight are owned jointly with the job, so they outlive a caller that stopped
    // waiting, and the count stays raised until the job is destroyed.
    auto result = std::make_shared<std::optional<AXValue>>();
    auto inFlight = std::make_shared<InFlight>(app);
    const bool inTime = m_thread->run(
        [reader = m_reader.get(), target, result, inFlight, read = std::move(read), timeoutMs,
         connected = m_thread.get()] {
            if (!connected->isConnected()) {
                return;
            }
            // The bus waits longer than the caller, so that a silent application always
            // shows as a missed deadline rather than as a quick failure. Both numbers: the
            // second would otherwise give an application met for the first time seconds more.
            const int busTimeoutMs = 2 * timeoutMs + 50;
            // With the default 250 ms, libatspi gets 550 ms for both of its time-outs while the
            // caller waits 0.25 s.
            atspi_set_timeout(busTimeoutMs, busTimeoutMs);
            *result = read(*reader, *target);
            // Remember whom to ping should this application stop answering.
            AtspiAccessible* reached = target->accessible();
            // The target's own object comes first. A system-wide target has none, so the object of
            // the element it returned, such as the focused element, decides whose bus name is
            // kept.
            const auto* found = *result ? std::get_if<AXElement>(&**result) : nullptr;
            if (auto element = found ? asAtspi(*found) : nullptr; !reached && element) {
                reached = element->accessible();
            }
            if (reached) {
                target->app()->busName = AtspiTree::busName(reached);
            }
        },
        timeoutMs / 1000.0);
    // A missed deadline marks the shared state, so later calls on any element of this application
    // fail fast until a probe clears the flag. The job may still run, and its result is then
    // dropped.
    if (!inTime) {
        app->stalled = true;
        qCDebug(logCaret) << "an application did not answer within" << timeoutMs << "ms";
        return std::nullopt;
    }
    return std::move(*result);
}

// Uses a fixed 500 ms both for the caller's wait and for libatspi's time-outs, and marks no state
// stalled when that is missed.
std::optional<std::pair<qint64, QString>> AtspiAccessibility::activeApplication() {
    constexpr int timeoutMs = 500;
    auto result = std::make_shared<std::optional<std::pair<qint64, QString>>>();
    const bool inTime = m_thread->run(
        [result, ownPid = m_ownPid, connected = m_thread.get()] {
            if (!connected->isConnected()) {
                return;
            }
            atspi_set_timeout(timeoutMs, timeoutMs);
            AtspiRef<AtspiAccessible> application(AtspiTree::activeApplication(ownPid));
            AtspiError error;
            const guint pid =
                application ? atspi_accessible_get_process_id(application.get(), error.out()) : 0;
            // An error and a pid of 0 both count as no answer.
            if (!application || error.failed() || pid == 0) {
                return;
            }
            gchar* name = atspi_accessible_get_name(application.get(), nullptr);
            *result = std::pair<qint64, QString>(qint64(pid), QString::fromUtf8(name));
            g_free(name);
        },
        timeoutMs / 1000.0);
    return inTime ? *result : std::nullopt;
}

// Runs without waiting; the caller has already returned none by then.
void AtspiAccessibility::probe(const std::shared_ptr<AtspiAppState>& app) {
    // One probe at a time, and none while a call it missed is still running.
    if (app->inFlight > 0) {
        return;
    }
    // The probe counts itself as in flight, so no second probe is posted while this one is queued
    // or running.
    auto inFlight = std::make_shared<InFlight>(app);
    m_thread->post([app, inFlight, connected = m_thread.get()] {
        if (!connected->isConnected()) {
            return;
        }
        // With no bus name recorded there is nobody to ping, so the flag is simply cleared and the
        // next call tries for real. The ping is given the application's own time-out.
        if (app->busName.empty() || AtspiTree::answers(app->busName, app->timeoutMs)) {
            app->stalled = false;
        }
    });
}

std::optional<AXValue> AtspiAccessibility::copyAttribute(const AXElement& element,
                                                         const QString& attribute) {
    return call(element, [attribute](const AtspiReader& reader, const AtspiElement& target) {
        return reader.attribute(target, attribute);
    });
}

std::optional<AXValue> AtspiAccessibility::copyParameterizedAttribute(const AXElement& element,
                                                                      const QString& attribute,
                                                                      const AXValue& parameter) {
    return call(element,
                [attribute, parameter](const AtspiReader& reader, const AtspiElement& target) {
                    return reader.parameterized(target, attribute, parameter);
                });
}

// Anything but a true bool reads as not settable, including none from a stalled or foreign
// element.
bool AtspiAccessibility::isAttributeSettable(const AXElement& element, const QString& attribute) {
    const auto settable = call(element,
                               [attribute](const AtspiReader& reader,
                                           const AtspiElement& target) -> std::optional<AXValue> {
                                   return reader.isSettable(target, attribute);
                               });
    const bool* answer = settable ? std::get_if<bool>(&*settable) : nullptr;
    return answer && *answer;
}

bool AtspiAccessibility::setAttribute(const AXElement& element, const QString& attribute,
                                      const AXValue& value) {
    // Only a true bool written to one of the two names on an AT-SPI element is accepted. It
    // switches the bus on again and reports success without touching the element itself.
    const bool* on = std::get_if<bool>(&value);
    if (!asAtspi(element) || !on || !*on ||
        (attribute != QLatin1String("AXManualAccessibility") &&
         attribute != QLatin1String("AXEnhancedUserInterface"))) {
        return false;
    }
    m_switch.enable();
    return true;
}
