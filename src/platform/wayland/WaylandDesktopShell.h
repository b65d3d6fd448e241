#pragma once

#include <map>
#include <memory>

#include "platform/linux/QtDesktopShell.h"

class WaylandConnection;
class WaylandLayerSurface;
class WaylandOutputs;

// Floating windows on a Wayland compositor. Qt can make no window that stays above the others
// without taking the keyboard, so the pill is a layer-shell surface on our own connection that
// shows pictures of its window, rendered off screen. The other roles are Qt's windows.
class WaylandDesktopShell : public QtDesktopShell {
    Q_OBJECT
public:
    WaylandDesktopShell(WaylandConnection& connection, WaylandOutputs& outputs,
                        QObject* parent = nullptr);
    ~WaylandDesktopShell() override;

    void prepareFloating(QWindow& window, FloatingRole role) override;
    void setClickThrough(QWindow& window, bool through) override;
    void place(QWindow& window, const QRect& geometry) override;
    void show(QWindow& window) override;
    void hide(QWindow& window) override;
    /// True: the compositor blends every surface with what lies beneath.
    bool blendsTranslucency() const override;
    /// The pill, where the compositor offers a layer shell.
    bool drawsFrames(FloatingRole role) const override;
    /// The scale of the output the pill is on, or would be on.
    qreal frameScale(QWindow& window) const override;
    void present(QWindow& window, const QImage& frame) override;

private:
    WaylandLayerSurface* surfaceOf(QWindow& window) const;

    WaylandConnection& m_connection;
    WaylandOutputs& m_outputs;
    std::map<QWindow*, std::unique_ptr<WaylandLayerSurface>> m_surfaces;
};
