#include "WaylandConnection.h"

#include <wayland-client.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <algorithm>
#include <cstring>

#include "WaylandLayerShellProtocol.h"
#include "platform/Log.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void outputGeometryUnused(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                          const char*, const char*, int32_t) {}
void outputModeUnused(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void outputTextUnused(void*, wl_output*, const char*) {}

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
    for (const Output& output : std::as_const(m_outputs)) {
        wl_output_destroy(output.output);
    }
    if (m_outputManager) {
        zxdg_output_manager_v1_destroy(m_outputManager);
    }
    if (m_layerShell) {
        // Its destructor request is newer than the first version: forget it on our side only.
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_layerShell));
    }
    if (m_shm) {
        wl_shm_destroy(m_shm);
    }
    if (m_compositor) {
        wl_compositor_destroy(m_compositor);
    }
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
    } else if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        self->m_compositor =
            bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        self->m_shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        self->m_layerShell =
            bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        self->m_outputManager = bind<zxdg_output_manager_v1>(
            registry, name, &zxdg_output_manager_v1_interface, version, 2);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // The scale comes from the second version on.
        auto* output = bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        static const wl_output_listener listener{
            &outputGeometryUnused,           &outputModeUnused, &WaylandConnection::outputDone,
            &WaylandConnection::outputScale, &outputTextUnused, &outputTextUnused};
        wl_output_add_listener(output, &listener, self);
        self->m_outputs.append({name, output, 1, 1});
        emit self->outputAdded(output);
    }
}

void WaylandConnection::globalRemove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<WaylandConnection*>(data);
    for (qsizetype i = 0; i < self->m_outputs.size(); ++i) {
        if (self->m_outputs[i].name == name) {
            wl_output* output = self->m_outputs.takeAt(i).output;
            emit self->outputRemoved(output);
            wl_output_destroy(output);
            return;
        }
    }
}

QList<wl_output*> WaylandConnection::outputs() const {
    QList<wl_output*> outputs;
    for (const Output& output : m_outputs) {
        outputs.append(output.output);
    }
    return outputs;
}

int WaylandConnection::outputScale(wl_output* output) const {
    for (const Output& known : m_outputs) {
        if (known.output == output) {
            return known.scale;
        }
    }
    return 1;
}

WaylandConnection::Output* WaylandConnection::outputOf(wl_output* output) {
    for (Output& known : m_outputs) {
        if (known.output == output) {
            return &known;
        }
    }
    return nullptr;
}

void WaylandConnection::outputScale(void* data, wl_output* output, int32_t factor) {
    if (Output* known = static_cast<WaylandConnection*>(data)->outputOf(output)) {
        known->pendingScale = std::max(1, factor);
    }
}

void WaylandConnection::outputDone(void* data, wl_output* output) {
    auto* self = static_cast<WaylandConnection*>(data);
    Output* known = self->outputOf(output);
    if (known && known->scale != known->pendingScale) {
        known->scale = known->pendingScale;
        emit self->outputScaleChanged(output);
    }
}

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
