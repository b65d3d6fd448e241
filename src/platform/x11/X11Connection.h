#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One connection to the X server, closed with the object. Each thread that reads events owns
// its own: a keyboard grab or a blocking wait on one connection must not hold up another.
class X11Connection {
public:
    /// Connects to the display named by $DISPLAY; check isValid().
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    /// True when the server answered.
    bool isValid() const { return m_connection != nullptr; }
    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    /// The atom of a name, created when missing; XCB_ATOM_NONE on error.
    xcb_atom_t atom(const char* name) const;
    /// The raw bytes of a window property, or none when it is not set.
    std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t property,
                                       xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY) const;
    /// The first 32-bit value of a window or cardinal property.
    std::optional<quint32> cardinal(xcb_window_t window, xcb_atom_t property) const;
    /// The parent of a window, or none at the root or on error.
    std::optional<xcb_window_t> parent(xcb_window_t window) const;
    /// The keycodes of the keys down on the core keyboard now.
    QSet<int> keysDown() const;
    /// Waits until the server has handled every request sent so far.
    void sync() const;
    /// Drops what waits in the event queue: the errors of requests whose replies were not
    /// checked, or of requests on windows that vanished meanwhile.
    void discardEvents() const;

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

// Frees a reply or event that xcb allocated.
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;
