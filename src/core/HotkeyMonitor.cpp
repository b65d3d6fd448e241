#include "HotkeyMonitor.h"

#include "platform/Clock.h"
#include "platform/EventMonitor.h"
#include "platform/Workspace.h"
#include "service/Settings.h"

namespace {

// Caps Lock, Shift, the numeric-pad bit and Fn fall outside, so they never disturb a hold.
constexpr std::uint64_t hotkeyModifierMask = 0xFF5C0000;

// Letting go of Shift a moment before the hotkey still counts as prompt mode.
constexpr double promptModeGrace = 0.12;

constexpr EventMask monitoredEvents =
    eventMaskBit(InputEventType::LeftMouseDown) | eventMaskBit(InputEventType::RightMouseDown) |
    eventMaskBit(InputEventType::KeyDown) | eventMaskBit(InputEventType::FlagsChanged) |
    eventMaskBit(InputEventType::ScrollWheel) | eventMaskBit(InputEventType::OtherMouseDown);
static_assert(monitoredEvents == 0x240140A);

bool isOnly(std::uint64_t flags, std::uint64_t modifier) {
    return (flags & hotkeyModifierMask) == modifier;
}

}  // namespace

HotkeyMonitor::HotkeyMonitor(Clock& clock, EventMonitor& events, Workspace& workspace,
                             const Settings& settings, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_events(events),
      m_workspace(workspace),
      m_settings(settings) {}

void HotkeyMonitor::start() {
    stop();
    // The handlers die with the subscriptions, which this object owns.
    auto handler = [this](const InputEvent& event) {
        handle(event);
    };
    m_monitors.push_back(m_events.addGlobalMonitor(monitoredEvents, handler));
    m_monitors.push_back(m_events.addLocalMonitor(monitoredEvents, handler));
}

void HotkeyMonitor::stop() {
    m_monitors.clear();
    cancelPending();
}

std::uint64_t HotkeyMonitor::modifierOf(Key key) {
    return key == Key::control ? ModifierFlag::Control : ModifierFlag::Alt;
}

void HotkeyMonitor::handle(const InputEvent& event) {
    switch (event.type) {
        case InputEventType::KeyDown:
            handleKeyDown(event);
            break;
        case InputEventType::ScrollWheel:
            // Coasting after a fling is not the user doing something else.
            if (event.momentumPhase == MomentumPhase::None) {
                cancelPending();
            }
            break;
        case InputEventType::LeftMouseDown:
        case InputEventType::RightMouseDown:
        case InputEventType::OtherMouseDown:
            cancelPending();
            endPolishing();
            break;
        case InputEventType::FlagsChanged:
            handleFlagsChanged(event.modifierFlags);
            break;
        default:
            break;
    }
}

void HotkeyMonitor::handleKeyDown(const InputEvent& event) {
    // Our own pasted Ctrl+V must not disturb a hold.
    if (event.sourceUserData == KeyEventMarker::value) {
        return;
    }
    cancelPending();
    endPolishing();
    // Other keys while recording are left to the keystroke catcher.
    if (m_recording && event.keyCode == KeyCode::Escape) {
        m_recording = false;
        emit cancelPressed();
    }
}

void HotkeyMonitor::handleFlagsChanged(std::uint64_t flags) {
    if (const bool held = (flags & hotkeyModifierMask) != 0; held != m_modifiersHeld) {
        m_modifiersHeld = held;
        emit modifiersHeldChanged(held);
    }
    const bool shift = (flags & ModifierFlag::Shift) != 0;
    const bool shiftPressed = shift && !m_shiftDown;
    m_shiftDown = shift;

    if (m_held && (flags & modifierOf(*m_held)) == 0) {
        m_held.reset();
        cancelPending();
        const bool grace =
            m_promptModeDroppedAt && m_clock.now() - *m_promptModeDroppedAt < promptModeGrace;
        if (m_recording) {
            m_recording = false;
            emit dictationHoldEnded(grace || m_promptMode);
        }
        endPolishing();
    }

    if (!m_held) {
        beginHold(flags, shift);
        return;
    }
    if (!isOnly(flags, modifierOf(*m_held))) {
        // Another modifier joined: abandon an arming hold or a polish; a recording goes on.
        cancelPending();
        endPolishing();
        return;
    }
    if (!m_settings.shiftTogglesPromptMode()) {
        setPromptMode(shift);
    } else if (shiftPressed) {
        setPromptMode(!m_promptMode);
    }
}

void HotkeyMonitor::beginHold(std::uint64_t flags, bool shift) {
    if (isOnly(flags, ModifierFlag::Alt)) {
        m_held = Key::alt;
        setPromptMode(shift);
    } else if (!isOnly(flags, ModifierFlag::Control)) {
        cancelPending();
        return;
    } else {
        m_held = Key::control;
        setPromptMode(shift);
        if (!m_settings.polishSelectionEnabled()) {
            return;
        }
    }
    // In an excepted application the hold is kept, so that its release ends it, but never arms.
    if (isFrontmostAppDisabled()) {
        return;
    }
    schedulePending();
}

void HotkeyMonitor::setPromptMode(bool on) {
    if (m_promptMode == on) {
        return;
    }
    m_promptMode = on;
    m_promptModeDroppedAt = on ? std::nullopt : std::optional<double>(m_clock.now());
    if (m_recording || m_polishing) {
        emit promptModeChanged(on);
    }
}

void HotkeyMonitor::schedulePending() {
    cancelPending();
    m_pendingTimer = m_clock.singleShot(m_settings.holdDelay(), this, [this] { pendingFired(); });
}

void HotkeyMonitor::pendingFired() {
    if (!m_held || m_recording || m_polishing) {
        return;
    }
    if (isFrontmostSiteDisabled()) {
        return;
    }
    if (*m_held == Key::control) {
        m_polishing = onPolishStart(m_promptMode);
    } else {
        m_recording = true;
        emit dictationHoldLasted();
    }
}

void HotkeyMonitor::cancelPending() {
    if (m_pendingTimer) {
        m_pendingTimer->invalidate();
        m_pendingTimer.reset();
    }
}

void HotkeyMonitor::endPolishing() {
    if (m_polishing) {
        m_polishing = false;
        emit polishHoldEnded();
    }
}

bool HotkeyMonitor::isFrontmostAppDisabled() const {
    const auto app = m_workspace.frontmostApplication();
    return app && !app->bundleIdentifier.isEmpty() &&
           m_settings.disabledApps().contains(app->bundleIdentifier);
}

bool HotkeyMonitor::isFrontmostSiteDisabled() const {
    // Finding the page walks the browser's accessibility tree: only when a site is listed.
    if (m_settings.disabledSites().isEmpty()) {
        return false;
    }
    const auto app = m_workspace.frontmostApplication();
    return m_settings.isDisabled(app ? frontmostSiteHost(*app) : std::nullopt);
}
