#include "WaylandLayerSurface.h"

#include <wayland-client.h>

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstring>

#include "LayerPlacement.h"
#include "WaylandConnection.h"
#include "WaylandLayerShellProtocol.h"
#include "WaylandOutputs.h"
#include "WaylandShmBuffer.h"

namespace {

// What the compositor's lists and rules may call the surface.
constexpr char layerNamespace[] = "voxlin-pill";

void copyInto(QImage& target, const QImage& frame) {
    if (frame.format() == target.format() && frame.size() == target.size() &&
        frame.bytesPerLine() == target.bytesPerLine()) {
        std::memcpy(target.bits(), frame.constBits(), size_t(frame.sizeInBytes()));
        return;
    }
    target.fill(Qt::transparent);
    target.setDevicePixelRatio(frame.devicePixelRatio());
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, frame);
}

// Buffers of another scale than 1 came with the compositor's third version.
bool takesScaledBuffers(wl_compositor* compositor) {
    return compositor && wl_proxy_get_version(reinterpret_cast<wl_proxy*>(compositor)) >= 3;
}

// The picture's device pixel ratio as a buffer scale, which must divide its size.
int bufferScaleOf(const QImage& frame) {
    const int scale = std::max(1, qRound(frame.devicePixelRatio()));
    return frame.width() % scale == 0 && frame.height() % scale == 0 ? scale : 1;
}

}  // namespace

WaylandLayerSurface::WaylandLayerSurface(WaylandConnection& connection, WaylandOutputs& outputs,
                                         QObject* parent)
    : QObject(parent), m_connection(connection), m_outputs(outputs) {
    // Margins count from the output's corner and the compositor keeps the surface where it
    // was made: a gone, moved or rescaled output needs a new one.
    connect(&connection, &WaylandConnection::outputRemoved, this, &WaylandLayerSurface::recreateOn);
    connect(&outputs, &WaylandOutputs::changed, this, &WaylandLayerSurface::recreateOn);
}

void WaylandLayerSurface::recreateOn(wl_output* output) {
    if (output == m_output && m_surface) {
        destroy();
        create();
    }
}

WaylandLayerSurface::~WaylandLayerSurface() {
    destroy();
}

bool WaylandLayerSurface::isAvailable(const WaylandConnection& connection) {
    return connection.compositor() && connection.shm() && connection.layerShell();
}

void WaylandLayerSurface::setGeometry(const QRect& geometry) {
    m_geometry = geometry;
    if (!m_shown) {
        return;
    }
    // A layer surface stays on the output it was made for.
    if (!m_surface || outputFor(geometry).output != m_output) {
        destroy();
        create();
        return;
    }
    applyMargins();
    wl_surface_commit(m_surface);
    m_connection.flush();
}

void WaylandLayerSurface::show() {
    if (m_shown) {
        return;
    }
    m_shown = true;
    create();
}

void WaylandLayerSurface::hide() {
    m_shown = false;
    destroy();
}

void WaylandLayerSurface::present(const QImage& frame) {
    m_frame = frame;
    m_framePending = true;
    if (m_configured && !m_frameCallback) {
        commitFrame();
    }
}

int WaylandLayerSurface::scale() const {
    if (!takesScaledBuffers(m_connection.compositor())) {
        return 1;
    }
    return m_output ? m_outputs.scale(m_output) : outputFor(m_geometry).scale;
}

void WaylandLayerSurface::create() {
    if (!isAvailable(m_connection)) {
        return;
    }
    // Without a known output the compositor picks one, and margins count from its corner.
    const WaylandOutputs::Output output = outputFor(m_geometry);
    m_output = output.output;
    m_outputGeometry = output.geometry;

    m_surface = wl_compositor_create_surface(m_connection.compositor());
    wl_region* nothing = wl_compositor_create_region(m_connection.compositor());
    wl_surface_set_input_region(m_surface, nothing);
    wl_region_destroy(nothing);
    m_layer =
        zwlr_layer_shell_v1_get_layer_surface(m_connection.layerShell(), m_surface, m_output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, layerNamespace);
    static const zwlr_layer_surface_v1_listener listener{&WaylandLayerSurface::configure,
                                                         &WaylandLayerSurface::closed};
    zwlr_layer_surface_v1_add_listener(m_layer, &listener, this);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, 0);
    // Placed where asked, over panels too: no other surface's reserved edge moves it.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layer, -1);
    zwlr_layer_surface_v1_set_anchor(
        m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    applyMargins();
    // The first commit carries no picture: the compositor answers with a configure.
    wl_surface_commit(m_surface);
    m_connection.flush();
}

WaylandOutputs::Output WaylandLayerSurface::outputFor(const QRect& geometry) const {
    const QList<WaylandOutputs::Output> outputs = m_outputs.outputs();
    QList<QRect> rects;
    for (const WaylandOutputs::Output& output : outputs) {
        rects.append(output.geometry);
    }
    const qsizetype index = LayerPlacement::outputFor(rects, geometry);
    return index >= 0 ? outputs[index] : WaylandOutputs::Output{};
}

void WaylandLayerSurface::destroy() {
    if (m_frameCallback) {
        wl_callback_destroy(m_frameCallback);
        m_frameCallback = nullptr;
    }
    if (m_layer) {
        zwlr_layer_surface_v1_destroy(m_layer);
        m_layer = nullptr;
    }
    if (m_surface) {
        wl_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    for (auto& buffer : m_buffers) {
        buffer.reset();
    }
    m_configured = false;
    m_output = nullptr;
    m_connection.flush();
}

void WaylandLayerSurface::applyMargins() {
    const QRect placed = m_outputGeometry.isEmpty()
                             ? m_geometry
                             : LayerPlacement::keepOn(m_outputGeometry, m_geometry);
    const QPoint offset = placed.topLeft() - m_outputGeometry.topLeft();
    zwlr_layer_surface_v1_set_size(m_layer, uint32_t(placed.width()), uint32_t(placed.height()));
    zwlr_layer_surface_v1_set_margin(m_layer, offset.y(), 0, 0, offset.x());
}

WaylandShmBuffer* WaylandLayerSurface::freeBuffer(QSize size) {
    for (auto& buffer : m_buffers) {
        if (buffer && buffer->size() != size && !buffer->isBusy()) {
            buffer.reset();
        }
        if (!buffer) {
            buffer = std::make_unique<WaylandShmBuffer>(m_connection.shm(), size);
        }
        if (!buffer->isBusy()) {
            return buffer->isValid() ? buffer.get() : nullptr;
        }
    }
    // Both still held: the compositor has copied what it needs from the older one by now, and
    // dropping it is allowed.
    std::swap(m_buffers[0], m_buffers[1]);
    m_buffers[1] = std::make_unique<WaylandShmBuffer>(m_connection.shm(), size);
    return m_buffers[1]->isValid() ? m_buffers[1].get() : nullptr;
}

void WaylandLayerSurface::commitFrame() {
    if (!m_surface || m_frame.isNull()) {
        return;
    }
    WaylandShmBuffer* buffer = freeBuffer(m_frame.size());
    if (!buffer) {
        return;
    }
    copyInto(buffer->image(), m_frame);
    // A picture of another ratio than the output's still covers the placed size: the
    // compositor scales it, and the next picture comes at the output's (see frameWanted).
    if (takesScaledBuffers(m_connection.compositor())) {
        wl_surface_set_buffer_scale(m_surface, bufferScaleOf(m_frame));
    }
    wl_surface_attach(m_surface, buffer->buffer(), 0, 0);
    buffer->setBusy();
    wl_surface_damage(m_surface, 0, 0, INT32_MAX, INT32_MAX);
    static const wl_callback_listener listener{&WaylandLayerSurface::frameDone};
    m_frameCallback = wl_surface_frame(m_surface);
    wl_callback_add_listener(m_frameCallback, &listener, this);
    wl_surface_commit(m_surface);
    m_connection.flush();
    m_framePending = false;
}

void WaylandLayerSurface::configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                                    uint32_t, uint32_t) {
    auto* self = static_cast<WaylandLayerSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (self->m_configured) {
        return;
    }
    self->m_configured = true;
    if (self->m_frame.isNull()) {
        emit self->frameWanted();
        return;
    }
    // The last picture maps the surface at once; a newer one follows at its frame.
    self->commitFrame();
}

void WaylandLayerSurface::closed(void* data, zwlr_layer_surface_v1*) {
    // Its output went away; a new one is made on the next placement.
    static_cast<WaylandLayerSurface*>(data)->destroy();
}

void WaylandLayerSurface::frameDone(void* data, wl_callback* callback, uint32_t) {
    auto* self = static_cast<WaylandLayerSurface*>(data);
    wl_callback_destroy(callback);
    self->m_frameCallback = nullptr;
    if (self->m_framePending) {
        self->commitFrame();
    } else {
        emit self->frameWanted();
    }
}
