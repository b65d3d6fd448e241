#include "X11Connection.h"

#include <cstdlib>
#include <cstring>

X11Connection::X11Connection() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) {
        xcb_screen_next(&it);
    }
    if (it.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = it.data->root;
}

X11Connection::~X11Connection() {
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

xcb_atom_t X11Connection::atom(const char* name) const {
    const auto cookie =
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<QByteArray> X11Connection::property(xcb_window_t window, xcb_atom_t property,
                                                  xcb_atom_t type) const {
    // Large enough for every property we read (names, ids, desktop-file names).
    constexpr uint32_t maxWords = 4096;
    const auto cookie = xcb_get_property(m_connection, 0, window, property, type, 0, maxWords);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::optional<quint32> X11Connection::cardinal(xcb_window_t window, xcb_atom_t property) const {
    const std::optional<QByteArray> bytes = this->property(window, property);
    if (!bytes || bytes->size() < 4) {
        return std::nullopt;
    }
    quint32 value = 0;
    std::memcpy(&value, bytes->constData(), sizeof value);
    return value;
}

std::optional<xcb_window_t> X11Connection::parent(xcb_window_t window) const {
    XcbReply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!reply || reply->parent == XCB_NONE || window == reply->root) {
        return std::nullopt;
    }
    return reply->parent;
}

QSet<int> X11Connection::keysDown() const {
    QSet<int> down;
    XcbReply<xcb_query_keymap_reply_t> reply(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
    if (!reply) {
        return down;
    }
    for (int keycode = 8; keycode < 256; ++keycode) {
        if (reply->keys[keycode / 8] & (1 << (keycode % 8))) {
            down.insert(keycode);
        }
    }
    return down;
}

void X11Connection::sync() const {
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11Connection::discardEvents() const {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        std::free(event);
    }
}
