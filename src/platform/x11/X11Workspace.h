#pragma once

#include <QSocketNotifier>
#include <memory>

#include "X11Connection.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "platform/linux/QtWorkspace.h"

// The frontmost application is the owner of the window with the input focus. A change is
// noticed from focus events on that window and on the root, and from _NET_ACTIVE_WINDOW
// changes, without polling. didWake is not
// emitted here: connect the wake watcher of the Linux backend to it. Main thread; needs a
// QGuiApplication.
class X11Workspace : public QtWorkspace {
    Q_OBJECT
public:
    explicit X11Workspace(QObject* parent = nullptr);
    ~X11Workspace() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    /// The X window with the input focus.
    std::optional<quint64> focusedWindow() const override;
    /// Each screen cut to the window manager's work area (_NET_WORKAREA of the current
    /// desktop); whole screens when no window manager runs.
    QList<QRectF> visibleFrames() const override;

private:
    void readEvents();
    void checkFocus();
    void watchFocusOf(xcb_window_t window);

    X11Connection m_events;   // focus and property events only
    X11Connection m_queries;  // answers for callers, never waits behind our events
    DesktopEntryIndex m_entries;
    std::unique_ptr<QSocketNotifier> m_notifier;
    xcb_atom_t m_activeWindowAtom = XCB_ATOM_NONE;
    xcb_window_t m_watched = XCB_NONE;
    std::optional<RunningApplication> m_frontmost;
};
