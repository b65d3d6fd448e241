#pragma once

// Whether this X server lets us watch the keyboard and post keys: the counterpart of being
// trusted for accessibility on other desktops. X11 asks no permission, so the answer is
// whether XInput 2.1 or later (raw events that survive other clients' grabs) and XTest are
// there.
class X11Capabilities {
public:
    /// True when both extensions are present; opens and closes a connection.
    static bool check();
};
