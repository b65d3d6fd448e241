#pragma once

#include "platform/KeystrokeTap.h"

// Wayland lets no client take the keyboard from the focused one, short of root: keys typed
// during a recording reach the application directly, nothing is caught and nothing needs to be
// typed back. The tap therefore never installs.
class WaylandKeystrokeTap : public KeystrokeTap {
public:
    bool install(Handler) override { return false; }
    bool isInstalled() const override { return false; }
    bool setEnabled(bool) override { return false; }
    bool isEnabled() const override { return false; }
    void passToDesktop(const InputEvent&) override {}
    void passToApplication(const InputEvent&) override {}
};
