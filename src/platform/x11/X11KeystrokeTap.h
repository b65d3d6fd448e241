#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/KeystrokeTap.h"
#include "platform/Timer.h"

class Clock;
class X11GrabThread;
class X11KeySynthesizer;

// The keystroke tap as a keyboard grab: while enabled, every key goes to us and none to the
// focused application. A grab cannot let a single key through, so the handler's answer is
// not used: every key is swallowed. The grab ends when the held modifier keys that were
// down at its start are released, at the latest after maxGrabSeconds, when disabled, and
// when this object goes.
class X11KeystrokeTap : public QObject, public KeystrokeTap {
    Q_OBJECT
public:
    /// Longer than any hold by hand; a stuck grab would lock the user out of the keyboard.
    static constexpr double maxGrabSeconds = 10 * 60;
    /// Measured under openbox: a key played at once after an ungrab went nowhere (the window
    /// manager's passive grab missed it); 50 ms later it landed. A grab taken again after a
    /// replay waits as long, so that the server has handed our keys out first.
    static constexpr double replayPauseSeconds = 0.05;

    explicit X11KeystrokeTap(Clock& clock, QObject* parent = nullptr);
    ~X11KeystrokeTap() override;

    bool install(Handler handler) override;
    bool isInstalled() const override { return static_cast<bool>(m_handler); }
    /// Grabs or releases the keyboard. Enabling fails when another client holds the
    /// keyboard (keys then reach the application) or when no modifier key is held.
    bool setEnabled(bool enabled) override;
    bool isEnabled() const override;
    /// Ungrabs, then, after a pause the window manager needs to see the grab gone, plays the
    /// key with its modifiers.
    void passToDesktop(const InputEvent& event) override;
    /// Once the user lets go of the key: ungrabs, plays it with its modifiers but Alt, and
    /// grabs again.
    void passToApplication(const InputEvent& event) override;
    /// What plays keys again; without it nothing is passed on.
    void setKeySynthesizer(X11KeySynthesizer* keys) { m_keys = keys; }

private:
    void deliver(const InputEvent& event);
    void playShortcut(const InputEvent& event);
    void grabEnded();

    Clock& m_clock;
    Handler m_handler;
    std::unique_ptr<X11GrabThread> m_grab;
    std::unique_ptr<Timer> m_lifetime;
    std::unique_ptr<Timer> m_replayTimer;
    std::unique_ptr<Timer> m_regrabTimer;
    std::optional<InputEvent> m_pendingShortcut;
    X11KeySynthesizer* m_keys = nullptr;
};
