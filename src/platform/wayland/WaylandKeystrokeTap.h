#pragma once

#include "platform/KeystrokeTap.h"

// Wayland lets no client take keys from the focused one, short of root: keys typed during a
// recording reach the application directly, and nothing has to be typed back. The tap installs
// and lets every key through.
class WaylandKeystrokeTap : public KeystrokeTap {
public:
    bool install(Handler) override {
        m_installed = true;
        return true;
    }
    bool isInstalled() const override { return m_installed; }
    bool setEnabled(bool enabled) override {
        m_enabled = enabled;
        return true;
    }
    bool isEnabled() const override { return m_enabled; }
    void passToDesktop(const InputEvent&) override {}
    void passToApplication(const InputEvent&) override {}

private:
    bool m_installed = false;
    bool m_enabled = false;
};
