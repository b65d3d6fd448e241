#pragma once

#include <QRectF>

// One of the guide's two borderless windows (the card and the coaching layer): never
// focused, above other windows on every workspace, created on first use by whoever implements
// it. Frames are in desktop coordinates with y growing upward.
class GuidePanel {
public:
    virtual ~GuidePanel() = default;

    /// The window's current frame.
    virtual QRectF frame() const = 0;
    /// Moves and resizes the window.
    virtual void setFrame(const QRectF& frame) = 0;
    /// Brings the window to the front without activating this program.
    virtual void orderFront() = 0;
    /// Takes the window off the screen.
    virtual void orderOut() = 0;
    /// When true, clicks pass through the window to what lies under it.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
};
