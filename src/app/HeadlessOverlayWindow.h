#pragma once

#include "selection/OverlayWindow.h"

// A pill window that keeps its frame and visibility but draws nothing, for desktops where
// the pill cannot be shown yet.
class HeadlessOverlayWindow : public OverlayWindow {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override { m_frame = frame; }
    void show() override { m_visible = true; }
    void orderOut() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }

private:
    QRectF m_frame;
    bool m_visible = false;
};
