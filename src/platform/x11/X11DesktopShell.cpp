#include "X11DesktopShell.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <array>
#include <cstdlib>
#include <string_view>

namespace {

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists = false) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, onlyIfExists, uint16_t(name.size()), name.data()),
        nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

}  // namespace

X11DesktopShell::X11DesktopShell(QObject* parent) : QtDesktopShell(parent) {}

X11DesktopShell::~X11DesktopShell() {
    stopTrayEvents();
}

void X11DesktopShell::prepareFloating(QWindow& window, FloatingRole role) {
    QtDesktopShell::prepareFloating(window, role);
    xcb_connection_t* connection = qtConnection();
    if (role == FloatingRole::pill || !connection) {
        return;  // the pill is override-redirect: no window manager reads its properties
    }
    // On every workspace, out of the task bar and the pager. Set before the first map, where
    // the window manager reads them; Qt adds its own states to these.
    const auto id = xcb_window_t(window.winId());
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    const std::array<xcb_atom_t, 3> states{atom(connection, "_NET_WM_STATE_STICKY"),
                                           atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.data());
    xcb_flush(connection);
}

bool X11DesktopShell::blendsTranslucency() const {
    xcb_connection_t* connection = qtConnection();
    if (!connection) {
        return false;
    }
    const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S0", true);
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

void X11DesktopShell::watchTrayHosts(bool on) {
    QtDesktopShell::watchTrayHosts(on);
    if (!on) {
        stopTrayEvents();
        return;
    }
    if (m_trayConnection || !qtConnection()) {
        return;
    }
    // A connection of our own: selecting events on the root through Qt's would replace the
    // event mask Qt chose for it.
    int screen = 0;
    m_trayConnection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(m_trayConnection)) {
        stopTrayEvents();
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_trayConnection));
    for (int i = 0; i < screen && roots.rem; ++i) {
        xcb_screen_next(&roots);
    }
    m_managerAtom = atom(m_trayConnection, "MANAGER");
    // Tray managers announce themselves with a client message to the root window that
    // listeners of structure changes receive.
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_trayConnection, roots.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_trayConnection);
    m_trayNotifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_trayConnection), QSocketNotifier::Read, this);
    connect(m_trayNotifier, &QSocketNotifier::activated, this, &X11DesktopShell::readTrayEvents);
}

void X11DesktopShell::readTrayEvents() {
    bool announced = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_trayConnection)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->type == m_managerAtom) {
            announced = true;
        }
        std::free(event);
    }
    if (announced) {
        emit trayHostMayHaveAppeared();
    }
}

void X11DesktopShell::stopTrayEvents() {
    if (m_trayNotifier) {
        // Possibly from within its own signal.
        m_trayNotifier->setEnabled(false);
        m_trayNotifier->deleteLater();
    }
    if (m_trayConnection) {
        xcb_disconnect(m_trayConnection);
        m_trayConnection = nullptr;
    }
}
