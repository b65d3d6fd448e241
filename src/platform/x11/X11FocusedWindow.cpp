#include "X11FocusedWindow.h"

#include <QByteArrayList>

std::optional<X11FocusedWindow> X11FocusedWindow::find(const X11Connection& connection) {
    xcb_connection_t* c = connection.get();
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus) {
        return std::nullopt;
    }
    const xcb_window_t window = focus->focus;
    if (window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT &&
        window != connection.root()) {
        // Keys go to the input focus, whatever _NET_ACTIVE_WINDOW says.
        if (auto found = withClass(connection, window)) {
            return found;
        }
    }
    if (windowManagerRunning(connection)) {
        const auto active =
            connection.cardinal(connection.root(), connection.atom("_NET_ACTIVE_WINDOW"));
        if (active && *active != XCB_NONE) {
            return withClass(connection, *active);
        }
    }
    if (window == XCB_INPUT_FOCUS_POINTER_ROOT) {
        XcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, connection.root()), nullptr));
        if (pointer && pointer->child != XCB_NONE) {
            return withClass(connection, pointer->child);
        }
    }
    return std::nullopt;
}

bool X11FocusedWindow::windowManagerRunning(const X11Connection& connection) {
    const xcb_atom_t check = connection.atom("_NET_SUPPORTING_WM_CHECK");
    const auto child = connection.cardinal(connection.root(), check);
    if (!child || *child == XCB_NONE) {
        return false;
    }
    // WORKAROUND: a killed window manager leaves _NET_SUPPORTING_WM_CHECK on the root; only a
    // live one still has the child window, pointing to itself.
    const auto self = connection.cardinal(*child, check);
    return self && *self == *child;
}

std::optional<X11FocusedWindow> X11FocusedWindow::withClass(const X11Connection& connection,
                                                            xcb_window_t start) {
    for (std::optional<xcb_window_t> window = start; window; window = connection.parent(*window)) {
        if (auto found = read(connection, *window)) {
            return found;
        }
    }
    // A window manager's frame: the application window is inside it.
    xcb_connection_t* c = connection.get();
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, start), nullptr));
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        if (auto found = read(connection, children[i])) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<X11FocusedWindow> X11FocusedWindow::read(const X11Connection& connection,
                                                       xcb_window_t window) {
    const auto wmClass = connection.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!wmClass) {
        return std::nullopt;
    }
    // Two NUL-terminated strings: instance, then class.
    const QList<QByteArray> parts = wmClass->split('\0');
    X11FocusedWindow found;
    found.window = window;
    found.instanceName = parts.value(0);
    found.className = parts.value(1);
    return found;
}
