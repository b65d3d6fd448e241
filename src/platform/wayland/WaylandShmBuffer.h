#pragma once

#include <QImage>
#include <QSize>

struct wl_buffer;
struct wl_shm;

// One picture in memory shared with the compositor (premultiplied ARGB, which is QImage's
// ARGB32_Premultiplied on this little-endian machine). Busy from attach until the compositor
// releases it; only a free buffer may be drawn into.
class WaylandShmBuffer {
public:
    WaylandShmBuffer(wl_shm* shm, QSize size);
    ~WaylandShmBuffer();
    WaylandShmBuffer(const WaylandShmBuffer&) = delete;
    WaylandShmBuffer& operator=(const WaylandShmBuffer&) = delete;

    /// False when the memory could not be had.
    bool isValid() const { return m_buffer != nullptr; }
    QSize size() const { return m_size; }
    wl_buffer* buffer() const { return m_buffer; }
    bool isBusy() const { return m_busy; }
    /// Marks the buffer attached: busy until the compositor lets it go.
    void setBusy() { m_busy = true; }
    /// The pixels, drawn straight into the shared memory.
    QImage& image() { return m_image; }

private:
    static void release(void* data, wl_buffer* buffer);

    QSize m_size;
    void* m_memory = nullptr;
    size_t m_bytes = 0;
    wl_buffer* m_buffer = nullptr;
    QImage m_image;
    bool m_busy = false;
};
