/*
 * Asks the X server, over Qt's native XCB connection, whether the compositing-manager selection of
 * screen 0 has an owner window. Any failed step along the way counts as no compositor.
 */
#include "CompositorProbe.h"

#include <xcb/xcb.h>
#include <QGuiApplication>

#include <cstdlib>
#include <string>

bool CompositorProbe::isCompositing() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return false;
    }
    // Only screen 0's selection is checked.
    const std::string name = "_NET_WM_CM_S0";
    // With only_if_exists set to 1, a server that never made this atom answers XCB_ATOM_NONE and
    // does not create it. XCB allocates each reply, so each one is released with free.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.data()), nullptr);
    if (!atom) {
        return false;
    }
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    // A failed owner request leaves owner null, which counts as not owned.
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}
