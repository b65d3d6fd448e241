#include "WaylandDesktopShell.h"

#include <QWindow>

#include "WaylandLayerSurface.h"

WaylandDesktopShell::WaylandDesktopShell(WaylandConnection& connection, WaylandOutputs& outputs,
                                         QObject* parent)
    : QtDesktopShell(parent), m_connection(connection), m_outputs(outputs) {}

WaylandDesktopShell::~WaylandDesktopShell() = default;

void WaylandDesktopShell::prepareFloating(QWindow& window, FloatingRole role) {
    QtDesktopShell::prepareFloating(window, role);
    if (!drawsFrames(role) || surfaceOf(window)) {
        return;
    }
    auto surface = std::make_unique<WaylandLayerSurface>(m_connection, m_outputs);
    connect(surface.get(), &WaylandLayerSurface::frameWanted, &window,
            [this, &window] { emit frameWanted(&window); });
    connect(&window, &QObject::destroyed, this, [this, key = &window] { m_surfaces.erase(key); });
    m_surfaces.emplace(&window, std::move(surface));
}

void WaylandDesktopShell::setClickThrough(QWindow& window, bool through) {
    // A layer surface of ours has no input region: clicks always go through.
    if (!surfaceOf(window)) {
        QtDesktopShell::setClickThrough(window, through);
    }
}

void WaylandDesktopShell::place(QWindow& window, const QRect& geometry) {
    if (WaylandLayerSurface* surface = surfaceOf(window)) {
        surface->setGeometry(geometry);
        return;
    }
    QtDesktopShell::place(window, geometry);
}

void WaylandDesktopShell::show(QWindow& window) {
    if (WaylandLayerSurface* surface = surfaceOf(window)) {
        surface->show();
        return;
    }
    QtDesktopShell::show(window);
}

void WaylandDesktopShell::hide(QWindow& window) {
    if (WaylandLayerSurface* surface = surfaceOf(window)) {
        surface->hide();
        return;
    }
    QtDesktopShell::hide(window);
}

bool WaylandDesktopShell::blendsTranslucency() const {
    return true;
}

bool WaylandDesktopShell::drawsFrames(FloatingRole role) const {
    return role == FloatingRole::pill && WaylandLayerSurface::isAvailable(m_connection);
}

qreal WaylandDesktopShell::frameScale(QWindow& window) const {
    const WaylandLayerSurface* surface = surfaceOf(window);
    return surface ? surface->scale() : 1;
}

void WaylandDesktopShell::present(QWindow& window, const QImage& frame) {
    if (WaylandLayerSurface* surface = surfaceOf(window)) {
        surface->present(frame);
    }
}

WaylandLayerSurface* WaylandDesktopShell::surfaceOf(QWindow& window) const {
    const auto found = m_surfaces.find(&window);
    return found == m_surfaces.end() ? nullptr : found->second.get();
}
