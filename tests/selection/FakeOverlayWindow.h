#pragma once

#include <QList>
#include <QStringList>

#include "platform/Clock.h"
#include "selection/OverlayWindow.h"

// Records what the pill's window was told: shows and order-outs into a timed log, and every
// frame set.
class FakeOverlayWindow : public OverlayWindow {
public:
    FakeOverlayWindow(const Clock& clock, QStringList& log) : m_clock(clock), m_log(log) {}

    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override {
        m_frame = frame;
        frames.append(frame);
    }
    void show() override {
        m_visible = true;
        m_log << QStringLiteral("%1 show").arg(m_clock.now(), 0, 'f', 2);
    }
    void orderOut() override {
        m_visible = false;
        m_log << QStringLiteral("%1 out").arg(m_clock.now(), 0, 'f', 2);
    }
    bool isVisible() const override { return m_visible; }

    QList<QRectF> frames;

private:
    const Clock& m_clock;
    QStringList& m_log;
    QRectF m_frame;
    bool m_visible = false;
};
