#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <array>
#include <memory>

#include "WaylandOutputs.h"

class WaylandConnection;
class WaylandShmBuffer;
struct wl_callback;
struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;

// A surface in the compositor's overlay layer that shows the pictures handed to it: above every
// window, never given the keyboard, and with no input region, so clicks reach what lies
// beneath. Hidden, it does not exist: showing creates it again. Main thread.
class WaylandLayerSurface : public QObject {
    Q_OBJECT
public:
    WaylandLayerSurface(WaylandConnection& connection, WaylandOutputs& outputs,
                        QObject* parent = nullptr);
    ~WaylandLayerSurface() override;

    /// True when the compositor offers a layer shell and shared memory.
    static bool isAvailable(const WaylandConnection& connection);

    /// Places the surface, in y-down logical desktop pixels; it is kept wholly on the output
    /// that holds it.
    void setGeometry(const QRect& geometry);
    void show();
    void hide();
    bool isShown() const { return m_shown; }
    /// The picture to show from now on; it reaches the screen at the compositor's next frame.
    /// It covers the placed size at its device pixel ratio.
    void present(const QImage& frame);
    /// Device pixels per logical pixel of the output the surface is on, or would be on if
    /// shown now: pictures drawn at this ratio are shown pixel for pixel.
    int scale() const;

signals:
    /// The last picture reached the screen (or the surface was mapped): the next may come.
    void frameWanted();

private:
    WaylandOutputs::Output outputFor(const QRect& geometry) const;
    void create();
    void destroy();
    void recreateOn(wl_output* output);
    void applyMargins();
    void commitFrame();
    WaylandShmBuffer* freeBuffer(QSize size);
    static void configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                          uint32_t height);
    static void closed(void* data, zwlr_layer_surface_v1* layer);
    static void frameDone(void* data, wl_callback* callback, uint32_t time);

    WaylandConnection& m_connection;
    WaylandOutputs& m_outputs;
    QRect m_geometry{0, 0, 1, 1};
    bool m_shown = false;
    QImage m_frame;
    bool m_framePending = false;  // m_frame has not been attached yet
    wl_output* m_output = nullptr;
    QRect m_outputGeometry;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layer = nullptr;
    wl_callback* m_frameCallback = nullptr;
    bool m_configured = false;
    std::array<std::unique_ptr<WaylandShmBuffer>, 2> m_buffers;
};
