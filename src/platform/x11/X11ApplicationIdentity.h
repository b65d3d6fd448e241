#pragma once

#include "platform/RunningApplication.h"

class DesktopEntryIndex;
class X11Connection;
class X11FocusedWindow;

// Who owns a top-level window. The id is a desktop-entry id where one can be found:
// _GTK_APPLICATION_ID, then _KDE_NET_WM_DESKTOP_FILE, then the entry whose StartupWMClass is
// the window's class, then an entry named after the class; else the class itself. The name
// comes from that entry, else the class; the process id from _NET_WM_PID.
class X11ApplicationIdentity {
public:
    /// The application of the window.
    static RunningApplication of(const X11Connection& connection, const X11FocusedWindow& window,
                                 const DesktopEntryIndex& entries);
};
