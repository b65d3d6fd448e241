#pragma once

#include <QObject>
#include <QRectF>
#include <QWindow>
#include <memory>

#include "selection/OverlayWindow.h"

class DesktopShell;
class OverlayModel;
class QQmlEngine;
class QQuickItem;
class QQuickView;
class QQuickWindow;
class QuickOffscreenView;

// The pill: a Qt Quick window that the desktop shell keeps above the others, never focused and
// transparent to the pointer, drawing OverlayView.qml from the model. Where the shell draws
// frames (Wayland), the window is rendered off screen and the shell shows its pictures.
class QuickOverlayWindow : public QObject, public OverlayWindow {
    Q_OBJECT
public:
    /// An empty window; bind() gives it the model to draw. Its view runs in the given engine,
    /// which must outlive it, or in one of its own.
    explicit QuickOverlayWindow(DesktopShell& shell, QQmlEngine* engine = nullptr,
                                QObject* parent = nullptr);
    ~QuickOverlayWindow() override;

    /// Loads the view over the model, which must outlive this window. Once only.
    void bind(OverlayModel& model);

    /// The window's current frame, y growing upward from the primary screen's bottom.
    QRectF frame() const override;
    /// Moves and resizes the window; the frame is in y-up desktop coordinates.
    void setFrame(const QRectF& frame) override;
    /// Maps the window on top of the others without taking the focus.
    void show() override;
    /// Unmaps the window.
    void orderOut() override;
    /// True from show to orderOut.
    bool isVisible() const override;

    /// The window the shell shows, for checks against the display server.
    QWindow* window() const;

private slots:
    // Cuts the window to the capsule the view draws.
    void updateMask();

private:
    QQuickWindow& quickWindow() const;
    QQuickItem* rootObject() const;

    DesktopShell& m_shell;
    // Either a window Qt shows, or one rendered off screen in an engine of ours or the given.
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QQmlEngine> m_ownEngine;
    std::unique_ptr<QuickOffscreenView> m_offscreen;
    QRectF m_frame;
    bool m_shown = false;
};
