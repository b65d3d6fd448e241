#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/InputEvent.h"
#include "platform/RunningApplication.h"
#include "platform/Subscription.h"
#include "platform/Timer.h"

class Clock;
class EventMonitor;
class Settings;
class Workspace;

// Turns modifier changes into the two gestures: Alt held alone dictates, Ctrl held alone
// polishes the selection, and Shift chooses prompt mode in both. Main thread only.
class HotkeyMonitor : public QObject {
    Q_OBJECT
public:
    HotkeyMonitor(Clock& clock, EventMonitor& events, Workspace& workspace,
                  const Settings& settings, QObject* parent = nullptr);

    /// A polish hold lasted the hold delay; answers whether a polish really started.
    std::function<bool(bool)> onPolishStart = [](bool) {
        return false;
    };
    /// The host of the page shown by the given (browser) application, if any. Asked only
    /// when the delay fires and some site is disabled, since finding it walks the browser.
    std::function<std::optional<QString>(const RunningApplication&)> frontmostSiteHost =
        [](const RunningApplication&) {
            return std::optional<QString>();
        };

    /// The current prompt mode; follows Shift whenever a hotkey is held.
    bool promptMode() const { return m_promptMode; }

    /// Installs the global and the local monitor, replacing any installed before.
    void start();
    /// Removes the monitors and cancels a running hold delay.
    void stop();

signals:
    void modifiersHeldChanged(bool held);
    /// A dictation hold lasted the hold delay: start recording.
    void dictationHoldLasted();
    /// The Alt hold ended while recording; promptMode is the mode to finish with.
    void dictationHoldEnded(bool promptMode);
    /// Esc was pressed while recording.
    void cancelPressed();
    /// Prompt mode changed while recording or polishing.
    void promptModeChanged(bool promptMode);
    /// The polish hold ended or was abandoned.
    void polishHoldEnded();

private:
    enum class Key { alt, control };
    static std::uint64_t modifierOf(Key key);

    void handle(const InputEvent& event);
    void handleKeyDown(const InputEvent& event);
    void handleFlagsChanged(std::uint64_t flags);
    void beginHold(std::uint64_t flags, bool shift);
    void setPromptMode(bool on);
    void schedulePending();
    void pendingFired();
    void cancelPending();
    void endPolishing();
    bool isFrontmostAppDisabled() const;
    bool isFrontmostSiteDisabled() const;

    Clock& m_clock;
    EventMonitor& m_events;
    Workspace& m_workspace;
    const Settings& m_settings;

    bool m_promptMode = false;
    std::vector<Subscription> m_monitors;
    std::unique_ptr<Timer> m_pendingTimer;
    std::optional<Key> m_held;
    bool m_shiftDown = false;
    bool m_modifiersHeld = false;
    bool m_recording = false;
    bool m_polishing = false;
    /// Monotonic seconds when prompt mode last went from on to off; none while it is on.
    std::optional<double> m_promptModeDroppedAt;
};
