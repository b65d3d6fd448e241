#pragma once

#include <QSocketNotifier>
#include <memory>

#include "DesktopEntryIndex.h"
#include "X11Connection.h"
#include "platform/Workspace.h"

// The frontmost application is the owner of the window with the input focus. A change is
// noticed from focus events on that window and on the root, and from _NET_ACTIVE_WINDOW
// changes, without polling. Screens and the pointer come from Qt, turned into desktop
// coordinates with y growing upward from the bottom of the primary screen. didWake is not
// emitted here: connect the wake watcher of the Linux backend to it. Main thread; needs a
// QGuiApplication.
class X11Workspace : public Workspace {
    Q_OBJECT
public:
    explicit X11Workspace(QObject* parent = nullptr);
    ~X11Workspace() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    /// This program: its desktop-file name (or application name), pid and display name.
    RunningApplication currentApplication() const override;
    /// There is no settings pane for these on a plain X11 desktop: always false.
    bool openSettingsPane(SettingsPane pane) override;
    QList<QRectF> screenFrames() const override;
    /// Each screen cut to the window manager's work area (_NET_WORKAREA of the current
    /// desktop); whole screens when no window manager runs.
    QList<QRectF> visibleFrames() const override;
    QPointF mouseLocation() const override;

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
