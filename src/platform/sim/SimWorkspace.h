#pragma once

#include "platform/Workspace.h"

// The simulated desktop's applications and screens.
class SimWorkspace : public Workspace {
    Q_OBJECT
public:
    SimWorkspace();

    std::optional<RunningApplication> frontmostApplication() const override { return m_frontmost; }
    std::optional<quint64> focusedWindow() const override { return focusedWindowId; }
    RunningApplication currentApplication() const override { return self; }
    bool openSettingsPane(SettingsPane pane) override;
    QList<QRectF> screenFrames() const override { return screens; }
    double primaryTop() const override { return primaryTopY; }
    /// The visible frames set, else the whole screens.
    QList<QRectF> visibleFrames() const override { return visible.isEmpty() ? screens : visible; }
    QPointF mouseLocation() const override { return mouse; }

    /// Brings an application to the front and announces it.
    void activate(const RunningApplication& application);
    /// Leaves no application in front.
    void clearFrontmost() { m_frontmost.reset(); }
    /// True when this program itself is in front.
    bool isSelfFrontmost() const;

    RunningApplication self;
    QList<SettingsPane> openedPanes;
    QList<QRectF> screens;
    /// The primary screen's top in y-down coordinates.
    double primaryTopY = 0;
    QList<QRectF> visible;
    QPointF mouse;
    /// The focused window's id; none, as on desktops that do not say.
    std::optional<quint64> focusedWindowId;

private:
    std::optional<RunningApplication> m_frontmost;
};
