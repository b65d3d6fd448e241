#include "WaylandConnection.h"

#include <wayland-client.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <algorithm>
#include <cstring>

#include "platform/Log.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace {

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

WaylandConnection::WaylandConnection(QObject* parent) : QObject(parent) {
    m_display = wl_display_connect(nullptr);
    if (!m_display) {
        qCWarning(logGeneral) << "could not connect to the Wayland compositor";
        return;
    }
    static const wl_registry_listener registryListener{&WaylandConnection::global,
                                                       &WaylandConnection::globalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    roundtrip();
    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
    // Events a roundtrip read without handling are handled, and whatever a handler queued
    // goes out, before the loop sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_display) {
                wl_display_dispatch_pending(m_display);
                wl_display_flush(m_display);
            }
        });
    }
}

WaylandConnection::~WaylandConnection() {
    m_notifier.reset();
    if (m_toplevels) {
        zwlr_foreign_toplevel_manager_v1_destroy(m_toplevels);
    }
    if (m_dataControl) {
        zwlr_data_control_manager_v1_destroy(m_dataControl);
    }
    if (m_virtualKeyboards) {
        zwp_virtual_keyboard_manager_v1_destroy(m_virtualKeyboards);
    }
    if (m_seat) {
        wl_seat_destroy(m_seat);
    }
    if (m_registry) {
        wl_registry_destroy(m_registry);
    }
    if (m_display) {
        wl_display_disconnect(m_display);
    }
}

void WaylandConnection::global(void* data, wl_registry* registry, uint32_t name,
                               const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandConnection*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
        self->m_seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        self->m_dataControl = bind<zwlr_data_control_manager_v1>(
            registry, name, &zwlr_data_control_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        self->m_virtualKeyboards = bind<zwp_virtual_keyboard_manager_v1>(
            registry, name, &zwp_virtual_keyboard_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        self->m_toplevels = bind<zwlr_foreign_toplevel_manager_v1>(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, version, 2);
    }
}

void WaylandConnection::globalRemove(void*, wl_registry*, uint32_t) {}

void WaylandConnection::flush() {
    if (m_display) {
        wl_display_flush(m_display);
    }
}

bool WaylandConnection::roundtrip() {
    return m_display && wl_display_roundtrip(m_display) >= 0;
}

void WaylandConnection::readEvents() {
    // The notifier says there is data, so this read does not block.
    if (wl_display_dispatch(m_display) < 0) {
        qCWarning(logGeneral) << "lost the connection to the Wayland compositor";
        m_notifier->setEnabled(false);
        emit lost();
    }
}
