/*
 * Records a dictation-blocked usage event, with the microphone's authorization, when Alt alone
 * stays down in this application's windows for the hold delay while someone is signed in without
 * Accessibility trust. start() feeds monitored events to handle(), which arms a one-shot timer on
 * an Alt-only change and cancels it on any other; holdLasted() runs when the timer fires.
 * m_optionDown keeps a continued hold from re-arming.
 */
#include "BlockedDictationWatcher.h"

#include "AppEvents.h"
#include "AuthSession.h"
#include "Settings.h"
#include "UsageEventsPort.h"
#include "platform/Accessibility.h"
#include "platform/AudioInput.h"
#include "platform/Clock.h"
#include "platform/EventMonitor.h"

namespace {

// Caps Lock, Shift, the numeric-pad bit and Fn fall outside: Alt with Shift still counts.
constexpr std::uint64_t holdModifierMask = 0xFF5C0000;

constexpr EventMask watchedEvents =
    eventMaskBit(InputEventType::LeftMouseDown) | eventMaskBit(InputEventType::RightMouseDown) |
    eventMaskBit(InputEventType::OtherMouseDown) | eventMaskBit(InputEventType::FlagsChanged);

}  // namespace

BlockedDictationWatcher::BlockedDictationWatcher(Clock& clock, EventMonitor& events,
                                                 const Settings& settings, AuthSession& auth,
                                                 Accessibility& accessibility, AudioInput& audio,
                                                 UsageEventsPort& usageEvents, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_events(events),
      m_settings(settings),
      m_auth(auth),
      m_accessibility(accessibility),
      m_audio(audio),
      m_usageEvents(usageEvents) {}

void BlockedDictationWatcher::start() {
    if (m_monitor.isActive()) {
        return;
    }
    // The handler dies with the subscription, which this object owns.
    m_monitor =
        m_events.addLocalMonitor(watchedEvents, [this](const InputEvent& event) { handle(event); });
}

void BlockedDictationWatcher::stop() {
    m_monitor.reset();
    m_timer.reset();
}

void BlockedDictationWatcher::handle(const InputEvent& event) {
    const bool flagsChanged = event.type == InputEventType::FlagsChanged;
    // Alt plus any bit the mask keeps no longer equals Alt and falls through below, which keeps
    // m_optionDown set but cancels the timer.
    if (flagsChanged && (event.modifierFlags & holdModifierMask) == ModifierFlag::Alt) {
        // A hold that began with another modifier never re-arms when that one is let go.
        if (m_optionDown) {
            return;
        }
        m_optionDown = true;
        m_timer = m_clock.singleShot(m_settings.holdDelay(), this, [this] { holdLasted(); });
        return;
    }
    if (flagsChanged) {
        // Read from the unmasked flags, so letting go of only the other modifier leaves this true
        // and the early return above blocks re-arming.
        m_optionDown = (event.modifierFlags & ModifierFlag::Alt) != 0;
    }
    m_timer.reset();
}

void BlockedDictationWatcher::holdLasted() {
    // Checked when the delay ends, not at the press, so trust granted during the hold suppresses
    // the event.
    if (!m_auth.currentUser() || m_accessibility.isProcessTrusted()) {
        return;
    }
    m_usageEvents.record(
        AppEventName::dictationBlocked,
        {{QStringLiteral("reason"), QStringLiteral("no_accessibility")},
         {QStringLiteral("microphone"), AppEvents::microphoneStatus(m_audio.authorization())}},
        m_clock.wallTime());
}
