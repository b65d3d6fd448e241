#pragma once

#include "X11Connection.h"
#include "platform/WindowList.h"
#include "platform/linux/DesktopEntryIndex.h"

// The managed top-level windows from _NET_CLIENT_LIST_STACKING, or the root's children when
// no window manager runs. A window is on screen when it is viewable (mapped, and so are its
// ancestors); minimised windows and those of other virtual desktops are not. Frames include
// the window manager's decorations (_NET_FRAME_EXTENTS) and are in desktop coordinates with
// y growing upward from the bottom of the primary screen, like X11Workspace's screens. Owner
// ids and pids come from X11ApplicationIdentity. Main thread; needs a QGuiApplication.
class X11WindowList : public WindowList {
public:
    X11WindowList();

    std::optional<QList<Window>> onScreenWindows() const override;
    /// _NET_WORKAREA of the current desktop intersected with each screen; the screens
    /// themselves when the window manager does not publish it.
    QList<QRectF> visibleFrames() const override;

private:
    std::optional<Window> read(xcb_window_t window, bool managed) const;
    std::optional<QRect> workArea() const;

    X11Connection m_connection;
    DesktopEntryIndex m_entries;
};
