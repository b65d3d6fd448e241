#pragma once

#include <functional>

#include "InputEvent.h"

// Catches key events before they reach the focused application. While enabled, every key
// down and up passes through the handler, which answers true to swallow it.
class KeystrokeTap {
public:
    using Handler = std::function<bool(const InputEvent&)>;
    virtual ~KeystrokeTap() = default;

    /// Creates the tap, disabled; false when the desktop refuses it.
    virtual bool install(Handler handler) = 0;
    /// True once install succeeded.
    virtual bool isInstalled() const = 0;
    /// Starts or stops catching keys; starting may fail when another client holds the keyboard.
    virtual bool setEnabled(bool enabled) = 0;
    /// True while keys are being caught.
    virtual bool isEnabled() const = 0;
    /// Stops catching and plays the caught key down again to the desktop, with the modifiers
    /// the user still holds, so that the desktop's own shortcut for it acts as if we had never
    /// caught it.
    virtual void passToDesktop(const InputEvent& event) = 0;
    /// Plays the caught key down to the focused application with the modifiers the user
    /// holds but Alt (the hold's own key, which would make it another shortcut), marked as
    /// ours, and goes on catching.
    virtual void passToApplication(const InputEvent& event) = 0;
};
