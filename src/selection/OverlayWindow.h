#pragma once

#include <QRectF>

// The borderless window that carries the pill: never focused, click-through, above other
// windows on every workspace. Frames are in desktop coordinates with y growing upward.
class OverlayWindow {
public:
    virtual ~OverlayWindow() = default;

    /// The window's current frame.
    virtual QRectF frame() const = 0;
    /// Moves and resizes the window and redraws it.
    virtual void setFrame(const QRectF& frame) = 0;
    /// Brings the window to the front without activating this program.
    virtual void show() = 0;
    /// Takes the window off the screen.
    virtual void orderOut() = 0;
    /// True while the window is on screen.
    virtual bool isVisible() const = 0;
};
