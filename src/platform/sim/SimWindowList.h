#pragma once

#include "platform/WindowList.h"

// Windows the test puts on screen.
class SimWindowList : public WindowList {
public:
    std::optional<QList<Window>> onScreenWindows() const override;
    QList<QRectF> visibleFrames() const override { return visible; }

    /// Puts an ordinary window of this process on screen, behind the others; returns its id.
    quint64 add(qint64 ownerPid, const QRectF& frame, const QString& ownerAppId = {});

    /// The windows on screen, front to back.
    QList<Window> windows;
    /// False when the window system cannot be asked.
    bool available = true;
    QList<QRectF> visible;

private:
    quint64 m_nextId = 1;
};
