#pragma once

#include <functional>

#include "platform/KeystrokeTap.h"

// Wayland lets no client take keys from the focused one, short of root: keys typed during a
// recording reach the application directly, and nothing has to be typed back. The tap installs
// and lets every key through. Only, the focused application sees the user's Alt too, and an
// Alt pressed and released alone opens its menu bar: when catching starts (a recording has
// begun) the tap has another key sent, so that the release is not one of Alt alone.
class WaylandKeystrokeTap : public KeystrokeTap {
public:
    explicit WaylandKeystrokeTap(std::function<void()> sendOtherKey)
        : m_sendOtherKey(std::move(sendOtherKey)) {}

    bool install(Handler) override {
        m_installed = true;
        return true;
    }
    bool isInstalled() const override { return m_installed; }
    bool setEnabled(bool enabled) override {
        if (enabled && !m_enabled && m_sendOtherKey) {
            m_sendOtherKey();
        }
        m_enabled = enabled;
        return true;
    }
    bool isEnabled() const override { return m_enabled; }
    void passToDesktop(const InputEvent&) override {}
    void passToApplication(const InputEvent&) override {}

private:
    std::function<void()> m_sendOtherKey;
    bool m_installed = false;
    bool m_enabled = false;
};
