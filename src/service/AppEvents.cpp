/*
 * Records onboarding and failure events, keeping them with counters and one-time flags in a JSON
 * state file, and sends them to the backend in batches. The constructor loads that file or starts
 * fresh state marked as a first run, which launched uses to settle the one-time flags. Each record
 * appends to a queue capped at 200 and saves at once. start calls send every 300 s; send posts
 * only while a user is signed in, drops week-old events, keeps 240 s between batches of up to 50,
 * and removes a batch once it is accepted or refused with 400.
 */
#include "AppEvents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QUuid>
#include <cmath>

#include "AuthSession.h"
#include "Backend.h"
#include "TransportError.h"
#include "platform/Accessibility.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

constexpr qsizetype queueLimit = 200;
constexpr qsizetype batchSize = 50;
constexpr double sendInterval = 300;
constexpr double sendSpacing = 240;
// Seven days in seconds (604,800); send turns it into milliseconds to compare with each event's
// at.
constexpr double maximumAge = 7 * 24 * 3600;

QString stateFilePath(const BundleInfo& bundle, const Paths& paths) {
    QString id = bundle.bundleIdentifier();
    if (id.isEmpty()) {
        // Without a bundle identifier the file name falls back to a fixed one, giving
        // events.voxlin.json.
        id = QStringLiteral("voxlin");
    }
    return paths.dataHome() + QStringLiteral("/Voxlin/events.") + id + QStringLiteral(".json");
}

std::optional<AppEventsState> readState(const QString& path) {
    QFile file(path);
    // A file that cannot be opened, including one never written, reads as no state and so counts
    // as a first run.
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return AppEventsState::fromJson(file.readAll());
}

}  // namespace

AppEvents::AppEvents(Backend& backend, AuthSession& auth, Clock& clock,
                     Accessibility& accessibility, AudioInput& audio, const BundleInfo& bundle,
                     const Paths& paths, QObject* parent)
    : QObject(parent),
      m_backend(backend),
      m_auth(auth),
      m_clock(clock),
      m_accessibility(accessibility),
      m_audio(audio),
      m_path(stateFilePath(bundle, paths)) {
    if (auto saved = readState(m_path)) {
        m_state = std::move(*saved);
    } else {
        m_state = AppEventsState::fresh(nowSeconds());
        m_isFirstRun = true;
    }
    // Set at construction, so a dragEnded without a preceding dragStarted still has a time to
    // report.
    m_dragStartedAt = m_clock.wallTime();
}

AppEvents::~AppEvents() = default;

void AppEvents::launched() {
    if (m_isFirstRun) {
        // Permissions given before the first run never produce their one-time events.
        m_state.microphoneGranted = microphone() == AudioInput::Authorization::Authorized;
        m_state.accessibilityGranted = m_accessibility.isProcessTrusted();
        m_state.dictationTyped = m_state.microphoneGranted && m_state.accessibilityGranted;
    }
    m_state.launches += 1;
    save();
}

void AppEvents::start() {
    m_timer = m_clock.repeating(sendInterval, this, [this] { send(); });
    send();
}

void AppEvents::checkPermissions() {
    const auto mic = microphone();
    // A denial is only remembered and saved, with no event; it later appears as after_denial when
    // the microphone is granted.
    if ((mic == AudioInput::Authorization::Denied ||
         mic == AudioInput::Authorization::Restricted) &&
        !m_state.microphoneDenied) {
        m_state.microphoneDenied = true;
        save();
    } else if (mic == AudioInput::Authorization::Authorized && !m_state.microphoneGranted) {
        m_state.microphoneGranted = true;
        record(AppEventName::microphoneGranted,
               {{QStringLiteral("seconds_since_first_launch"), secondsSinceFirstLaunch()},
                {QStringLiteral("after_denial"), m_state.microphoneDenied}},
               m_clock.wallTime());
    }
    if (m_accessibility.isProcessTrusted() && !m_state.accessibilityGranted) {
        m_state.accessibilityGranted = true;
        record(AppEventName::accessibilityGranted,
               {{QStringLiteral("seconds_since_first_launch"), secondsSinceFirstLaunch()},
                {QStringLiteral("launches"), static_cast<double>(m_state.launches)},
                {QStringLiteral("guide_shown"), m_state.guideShown},
                {QStringLiteral("drags"), static_cast<double>(m_state.drags)},
                {QStringLiteral("missed_drags"), static_cast<double>(m_state.missedDrags)},
                {QStringLiteral("reset_used"), m_state.resetUsed}},
               m_clock.wallTime());
    }
}

void AppEvents::record(AppEventName name, const AppEventProperties& properties,
                       const QDateTime& at) {
    m_state.queue.append(AppEvent{QUuid::createUuid().toString(QUuid::WithoutBraces), name,
                                  static_cast<double>(at.toMSecsSinceEpoch()), properties});
    // With 201 events, the single oldest one is removed from the front, so the 200 newest stay.
    if (m_state.queue.size() > queueLimit) {
        m_state.queue.remove(0, m_state.queue.size() - queueLimit);
    }
    save();
}

void AppEvents::dragEnded(bool accepted) {
    // The attempt number is the drags count raised by dragStarted, and the event is timed at the
    // drag's start rather than its end.
    if (!accepted) {
        m_state.missedDrags += 1;
    }
    record(AppEventName::accessibilityIconDragged,
           {{QStringLiteral("result"),
             accepted ? QStringLiteral("accepted") : QStringLiteral("missed")},
            {QStringLiteral("attempt"), static_cast<double>(m_state.drags)}},
           m_dragStartedAt);
}

void AppEvents::userAppeared() {
    // Only a sign-in through the sign-in screen counts, not a launch with a user signed in.
    if (m_signInScreenShown) {
        m_signInScreenShown = false;
        record(AppEventName::signedIn,
               {{QStringLiteral("microphone"), microphoneStatus(microphone())},
                {QStringLiteral("accessibility"), m_accessibility.isProcessTrusted()}},
               m_clock.wallTime());
    }
    send();
}

AppEventProperties AppEvents::reason(const Error& error) {
    const QString reasonKey = QStringLiteral("reason");
    // Transport errors become timeout, offline or network with the raw code; service errors map
    // 401 to signed_out and 408, 429 or any status of 500 and above to server, so 503 gives server
    // and 404 gives other.
    if (TransportError::isTransport(error)) {
        QString reason = QStringLiteral("network");
        switch (error.code) {
            case TransportError::timedOut:
                reason = QStringLiteral("timeout");
                break;
            case TransportError::notConnected:
            case TransportError::connectionLost:
            case TransportError::hostNotFound:
            case TransportError::cannotConnect:
            case TransportError::dnsFailure:
                reason = QStringLiteral("offline");
                break;
            default:
                break;
        }
        return {{reasonKey, reason},
                {QStringLiteral("network_error"), static_cast<double>(error.code)}};
    }
    if (error.domain == Error::voxlinDomain) {
        const int status = error.code;
        QString reason = QStringLiteral("other");
        if (status == 401) {
            reason = QStringLiteral("signed_out");
        } else if (status == 408 || status == 429 || status >= 500) {
            reason = QStringLiteral("server");
        }
        return {{reasonKey, reason}, {QStringLiteral("http_status"), static_cast<double>(status)}};
    }
    return {{reasonKey, QStringLiteral("other")}};
}

QString AppEvents::microphoneStatus(AudioInput::Authorization authorization) {
    switch (authorization) {
        case AudioInput::Authorization::Authorized:
            return QStringLiteral("granted");
        case AudioInput::Authorization::NotDetermined:
            return QStringLiteral("not_asked");
        // Denied, Restricted and any other state all report as denied.
        default:
            return QStringLiteral("denied");
    }
}

void AppEvents::forgetQueuedEvents() {
    if (!m_state.queue.isEmpty()) {
        m_state.queue.clear();
        save();
    }
}

void AppEvents::setSignInScreenShown() {
    m_signInScreenShown = true;
}

void AppEvents::dragStarted() {
    m_dragStartedAt = m_clock.wallTime();
    m_state.drags += 1;
    save();
}

void AppEvents::guideShown() {
    // The member flag limits the event to one per launch, while m_state.guideShown persists for
    // the accessibilityGranted event.
    if (m_guideShownThisLaunch) {
        return;
    }
    m_guideShownThisLaunch = true;
    m_state.guideShown = true;
    record(AppEventName::accessibilityGuideShown, {}, m_clock.wallTime());
}

void AppEvents::resetUsed() {
    m_state.resetUsed = true;
    record(AppEventName::accessibilityReset, {}, m_clock.wallTime());
}

void AppEvents::dictationTyped(bool promptMode) {
    // The persisted flag makes this event fire once across all launches.
    if (m_state.dictationTyped) {
        return;
    }
    m_state.dictationTyped = true;
    record(AppEventName::firstDictationTyped,
           {{QStringLiteral("seconds_since_first_launch"), secondsSinceFirstLaunch()},
            {QStringLiteral("prompt_mode"), promptMode}},
           m_clock.wallTime());
}

QCoro::Task<> AppEvents::send() {
    if (m_isSending || !m_auth.currentUser()) {
        co_return;
    }
    const double now = nowSeconds();
    // Event times are in milliseconds, so the cutoff is converted: at now = 1,000,000 s it is
    // (1,000,000 − 604,800) × 1000 = 395,200,000 ms.
    const double cutoff = (now - maximumAge) * 1000;
    if (m_state.queue.removeIf([cutoff](const AppEvent& event) { return event.at < cutoff; }) > 0) {
        save();
    }
    // With the 300 s timer and the 240 s spacing, each timer tick may send, while extra calls from
    // userAppeared within 240 s of the last batch do nothing.
    if (m_state.queue.isEmpty() || now - m_state.lastSentAt < sendSpacing) {
        co_return;
    }
    // Keeps overlapping calls from posting the same events again while this request is pending.
    m_isSending = true;
    QSet<QString> batch;
    QJsonArray events;
    for (const AppEvent& event : m_state.queue.first(std::min(batchSize, m_state.queue.size()))) {
        batch.insert(event.id);
        events.append(event.toJson());
    }
    // The spacing holds whatever the outcome.
    m_state.lastSentAt = now;
    save();

    QPointer<AppEvents> self(this);
    const Result<void> result = co_await m_backend.report(events);
    if (!self) {
        co_return;
    }
    // A refused batch (400) would be refused again; anything else is tried again later.
    if (result.ok() || result.error().is(Error::voxlinDomain, 400)) {
        // By id, so that events recorded meanwhile stay.
        m_state.queue.removeIf(
            [&batch](const AppEvent& event) { return batch.contains(event.id); });
        save();
    }
    m_isSending = false;
}

void AppEvents::save() {
    const QString folder = QFileInfo(m_path).absolutePath();
    QString problem;
    if (!QDir().mkpath(folder)) {
        problem = QStringLiteral("Cannot create the folder ") + folder;
    } else {
        QSaveFile file(m_path);
        const QByteArray json = m_state.toJson();
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the previous state file intact; failures are only logged.
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
            problem = file.errorString();
        }
    }
    if (!problem.isEmpty()) {
        qCWarning(logGeneral).noquote()
            << QStringLiteral("Voxlin: couldn't save events: ") + problem;
    }
}

double AppEvents::nowSeconds() const {
    return static_cast<double>(m_clock.wallTime().toMSecsSinceEpoch()) / 1000.0;
}

double AppEvents::secondsSinceFirstLaunch() const {
    // Rounded to whole seconds since the first launch recorded in the state.
    return std::round(nowSeconds() - m_state.firstLaunchAt);
}

AudioInput::Authorization AppEvents::microphone() const {
    return m_audio.authorization();
}
