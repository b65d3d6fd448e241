#pragma once

#include <QByteArray>
#include <optional>

#include "X11Connection.h"

// The top-level window of the application that gets the keys: the input focus walked up to
// the window that carries WM_CLASS. _NET_ACTIVE_WINDOW serves only when the focus is None,
// PointerRoot or the root, and only from a window manager that is really running (a killed
// one leaves its properties behind); with PointerRoot, the window under the pointer.
class X11FocusedWindow {
public:
    /// The focused application window, or none.
    static std::optional<X11FocusedWindow> find(const X11Connection& connection);
    /// True when a window manager is running, checked as EWMH describes.
    static bool windowManagerRunning(const X11Connection& connection);

    xcb_window_t window = XCB_NONE;
    /// WM_CLASS: the instance and the class part ("mousepad", "Mousepad").
    QByteArray instanceName;
    QByteArray className;

private:
    static std::optional<X11FocusedWindow> withClass(const X11Connection& connection,
                                                     xcb_window_t start);
    static std::optional<X11FocusedWindow> read(const X11Connection& connection,
                                                xcb_window_t window);
};
