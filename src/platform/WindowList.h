#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// The top-level windows of the desktop's applications, as the window system lists them.
class WindowList {
public:
    // One window. Frames are in desktop coordinates with y growing upward.
    struct Window {
        quint64 id = 0;
        /// The owning process; 0 when the window does not say.
        qint64 ownerPid = 0;
        /// The owning application's id; empty when unknown.
        QString ownerAppId;
        /// 0 for ordinary application windows; panels, docks and menus sit on other layers.
        int layer = 0;
        /// None when the window's bounds cannot be read.
        std::optional<QRectF> frame;
    };

    virtual ~WindowList() = default;

    /// The windows on screen, front to back, desktop elements left out; none when the window
    /// system cannot be asked.
    virtual std::optional<QList<Window>> onScreenWindows() const = 0;
    /// Per screen (in the order of the workspace's screen frames), the part that windows may
    /// use, without panels and docks; empty when the desktop does not say.
    virtual QList<QRectF> visibleFrames() const = 0;
};
