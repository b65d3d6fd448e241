/*
 * Makes one pixel buffer that the compositor and our drawing share. It creates a memory file of
 * width × 4 × height bytes and maps it, then wraps the same bytes both as an ARGB8888 wl_buffer
 * and as a QImage, so painting the image writes the pixels the compositor reads. The release
 * listener clears the busy flag.
 */
#include "WaylandShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/Log.h"

WaylandShmBuffer::WaylandShmBuffer(wl_shm* shm, QSize size) : m_size(size) {
    // Four bytes a pixel with no row padding: a 200×40 buffer has stride 800 and takes 32000
    // bytes.
    const int stride = size.width() * 4;
    m_bytes = size_t(stride) * size_t(size.height());
    // A null shm or an empty size leaves m_buffer null, so isValid is false, and no file is
    // opened.
    if (!shm || m_bytes == 0) {
        return;
    }
    const int fd = memfd_create("voxlin-pill", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(m_bytes)) != 0) {
        qCWarning(logGeneral) << "no shared memory for the pill";
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    m_memory = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m_memory == MAP_FAILED) {
        m_memory = nullptr;
        ::close(fd);
        return;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(m_bytes));
    m_buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                         WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the memory; neither the pool nor our descriptor is needed any more.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    // The listener is static so its address outlives the constructor; release gets this back as
    // data.
    static const wl_buffer_listener listener{&WaylandShmBuffer::release};
    wl_buffer_add_listener(m_buffer, &listener, this);
    m_image = QImage(static_cast<uchar*>(m_memory), size.width(), size.height(), stride,
                     QImage::Format_ARGB32_Premultiplied);
}

WaylandShmBuffer::~WaylandShmBuffer() {
    // The image is dropped before the mapping goes, so it never points at unmapped memory.
    m_image = QImage();
    if (m_buffer) {
        wl_buffer_destroy(m_buffer);
    }
    if (m_memory) {
        munmap(m_memory, m_bytes);
    }
}

void WaylandShmBuffer::release(void* data, wl_buffer*) {
    static_cast<WaylandShmBuffer*>(data)->m_busy = false;
}
