#pragma once

#include <functional>

#include "platform/KeystrokeTap.h"

// The simulated keystroke tap: sees key events first while enabled.
class SimKeystrokeTap : public KeystrokeTap {
public:
    bool install(Handler handler) override;
    bool isInstalled() const override { return static_cast<bool>(m_handler); }
    bool setEnabled(bool enabled) override;
    bool isEnabled() const override { return m_enabled; }

    /// Stops catching and hands the key to onPassed (the desktop plays it again).
    void passToDesktop(const InputEvent& event) override;
    /// Hands the key's press and release, without Alt, to onPassed; catching goes on.
    void passToApplication(const InputEvent& event) override;

    /// Passes an event through the tap; true when it was swallowed.
    bool intercept(const InputEvent& event);
    /// Where a key passed to the desktop goes.
    std::function<void(const InputEvent&)> onPassed;

    /// Test knobs: refuse the tap, or refuse enabling (another client holds the keyboard).
    bool refuseInstall = false;
    bool refuseEnable = false;

private:
    Handler m_handler;
    bool m_enabled = false;
};
