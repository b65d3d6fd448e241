/*
 * Watches for tray hosts in two ways and emits hostMayHaveAppeared for either. A D-Bus watcher
 * reports when the StatusNotifierWatcher name is registered on the session bus. Under X11 only, a
 * separate xcb connection listens for client messages on the root window; its socket is read
 * through a QSocketNotifier, so events are handled on the Qt event loop. On another platform or a
 * failed connection only the D-Bus half works.
 */
#include "TrayHostWatcher.h"

#include <xcb/xcb.h>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>

TrayHostWatcher::TrayHostWatcher(QObject* parent) : QObject(parent) {
    m_bus = std::make_unique<QDBusServiceWatcher>(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                  QDBusConnection::sessionBus(),
                                                  QDBusServiceWatcher::WatchForRegistration);
    connect(m_bus.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &TrayHostWatcher::hostMayHaveAppeared);

    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    // A connection of our own: selecting events on the root through Qt's would replace the
    // event mask Qt chose for it.
    int screen = 0;
    // screen receives the default screen number, used below to find that screen's root window.
    m_connection = xcb_connect(nullptr, &screen);
    // On failure no notifier is made; the connection is still closed by the destructor.
    if (xcb_connection_has_error(m_connection)) {
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps the iterator to the default screen, stopping early if the list runs out.
    for (int i = 0; i < screen && roots.rem; ++i) {
        xcb_screen_next(&roots);
    }
    const char* name = "MANAGER";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
    m_managerAtom = reply ? reply->atom : 0;
    // xcb replies are heap blocks the caller frees with free().
    std::free(reply);
    // Tray managers announce themselves with a client message to the root window that
    // listeners of structure changes receive.
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, roots.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TrayHostWatcher::readX11Events);
}

TrayHostWatcher::~TrayHostWatcher() {
    // The notifier goes before the connection whose descriptor it watches.
    m_notifier.reset();
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

void TrayHostWatcher::readX11Events() {
    bool announced = false;
    // Drains every queued event, freeing each one, since the notifier fires once per readable
    // socket, not per event.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The 0x7f mask drops the bit set on events delivered by SendEvent, so announcements sent
        // by a tray manager still match.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->type == m_managerAtom) {
            announced = true;
        }
        std::free(event);
    }
    // Several announcements in one read give a single signal.
    if (announced) {
        emit hostMayHaveAppeared();
    }
}
