#pragma once

#include <QString>
#include <functional>

// The catcher of keys typed while recording.
class KeystrokePort {
public:
    virtual ~KeystrokePort() = default;
    /// Creates the key tap if possible.
    virtual void install() = 0;
    /// True once the tap exists.
    virtual bool isInstalled() const = 0;
    /// Starts catching with an empty buffer.
    virtual void start() = 0;
    /// Stops catching and returns what was typed.
    virtual QString stop() = 0;
    /// Called when Esc is caught.
    std::function<void()> onEscape = [] {
    };
    /// Called when a desktop shortcut (Alt+Tab...) was pressed: catching has stopped and the
    /// key went on to the desktop.
    std::function<void()> onDesktopShortcut = [] {
    };
};
