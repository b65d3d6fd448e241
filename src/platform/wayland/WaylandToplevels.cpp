/*
 * Follows the compositor's window list. Each handle's events first build a pending state in
 * m_pending, which pendingOf seeds from the window's last complete state. On done, that state
 * moves to m_done and settle picks the activated window, emitting activeChanged when the handle
 * changes. On closed, the handle leaves both maps and is destroyed; a removed output is scrubbed
 * from every state.
 */
#include "WaylandToplevels.h"

#include <wayland-client.h>

#include "WaylandConnection.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace {

void ignoreTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void ignoreParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

}  // namespace

WaylandToplevels::WaylandToplevels(WaylandConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection) {
    // Without the manager, m_usable stays false and no window is ever recorded.
    if (!connection.toplevels()) {
        return;
    }
    static const zwlr_foreign_toplevel_manager_v1_listener managerListener{
        &WaylandToplevels::toplevel, &WaylandToplevels::managerFinished};
    zwlr_foreign_toplevel_manager_v1_add_listener(connection.toplevels(), &managerListener, this);
    m_usable = true;
    connect(&connection, &WaylandConnection::outputRemoved, this, &WaylandToplevels::forgetOutput);
    m_connection.roundtrip();
}

WaylandToplevels::~WaylandToplevels() {
    // While a change is pending, a handle is in both maps; the check in the second loop destroys
    // each handle once.
    for (auto it = m_done.cbegin(); it != m_done.cend(); ++it) {
        zwlr_foreign_toplevel_handle_v1_destroy(it.key());
    }
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (!m_done.contains(it.key())) {
            zwlr_foreign_toplevel_handle_v1_destroy(it.key());
        }
    }
}

QString WaylandToplevels::activeAppId() const {
    // value() of a missing handle gives a default Toplevel, whose appId is empty.
    return m_active ? m_done.value(m_active).appId : QString();
}

wl_output* WaylandToplevels::activeOutput() const {
    if (!m_active) {
        return nullptr;
    }
    // The earliest entered of the outputs the window is still on.
    const QList<wl_output*> outputs = m_done.value(m_active).outputs;
    return outputs.isEmpty() ? nullptr : outputs.first();
}

std::optional<quint64> WaylandToplevels::activeWindow() const {
    // After managerFinished this gives nothing, even while m_active still holds a handle.
    if (!m_usable || !m_active) {
        return std::nullopt;
    }
    return m_done.value(m_active).id;
}

void WaylandToplevels::toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                zwlr_foreign_toplevel_handle_v1* handle) {
    static const zwlr_foreign_toplevel_handle_v1_listener handleListener{
        &ignoreTitle,
        &WaylandToplevels::appId,
        &WaylandToplevels::outputEnter,
        &WaylandToplevels::outputLeave,
        &WaylandToplevels::state,
        &WaylandToplevels::done,
        &WaylandToplevels::closed,
        &ignoreParent};
    auto* self = static_cast<WaylandToplevels*>(data);
    // The counter is incremented before use, so ids start at 1 and no window gets 0; a reused
    // handle address still gets a fresh id.
    self->m_pending.insert(handle, Toplevel{++self->m_lastId, {}, false, {}});
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, self);
}

void WaylandToplevels::managerFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    static_cast<WaylandToplevels*>(data)->m_usable = false;
}

void WaylandToplevels::appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* id) {
    static_cast<WaylandToplevels*>(data)->pendingOf(handle).appId = QString::fromUtf8(id);
}

void WaylandToplevels::outputEnter(void* data, zwlr_foreign_toplevel_handle_v1* handle,
                                   wl_output* output) {
    QList<wl_output*>& outputs = static_cast<WaylandToplevels*>(data)->pendingOf(handle).outputs;
    if (!outputs.contains(output)) {
        outputs.append(output);
    }
}

void WaylandToplevels::outputLeave(void* data, zwlr_foreign_toplevel_handle_v1* handle,
                                   wl_output* output) {
    static_cast<WaylandToplevels*>(data)->pendingOf(handle).outputs.removeAll(output);
}

void WaylandToplevels::state(void* data, zwlr_foreign_toplevel_handle_v1* handle,
                             wl_array* states) {
    bool activated = false;
    const auto* entries = static_cast<const uint32_t*>(states->data);
    // The array holds uint32 states; any entry equal to activated sets the flag, and the rest are
    // ignored.
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        activated |= entries[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    }
    static_cast<WaylandToplevels*>(data)->pendingOf(handle).activated = activated;
}

void WaylandToplevels::done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WaylandToplevels*>(data);
    // A done with nothing pending keeps the complete state as it was, but settle still runs.
    if (self->m_pending.contains(handle)) {
        self->m_done.insert(handle, self->m_pending.take(handle));
    }
    self->settle();
}

void WaylandToplevels::closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WaylandToplevels*>(data);
    // The handle is forgotten in both maps before its proxy is destroyed, so no state keeps a dead
    // handle.
    self->m_done.remove(handle);
    self->m_pending.remove(handle);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    if (self->m_active == handle) {
        self->m_active = nullptr;
        emit self->activeChanged(QString());
    }
}

WaylandToplevels::Toplevel& WaylandToplevels::pendingOf(zwlr_foreign_toplevel_handle_v1* handle) {
    // A change announces only what changed: start from the window's last complete state.
    if (!m_pending.contains(handle)) {
        // For example, a window completed with app id "x" on output A gets only a state event: the
        // pending copy still has "x" and A when done arrives.
        m_pending.insert(handle, m_done.value(handle));
    }
    return m_pending[handle];
}

void WaylandToplevels::settle() {
    zwlr_foreign_toplevel_handle_v1* active = nullptr;
    for (auto it = m_done.cbegin(); it != m_done.cend(); ++it) {
        if (it->activated) {
            active = it.key();
        }
    }
    // Only a change of handle is announced; a new app id on the same active window emits nothing.
    if (active != m_active) {
        m_active = active;
        emit activeChanged(activeAppId());
    }
}

void WaylandToplevels::forgetOutput(wl_output* output) {
    // Both maps are scrubbed, so neither the complete state nor a pending one keeps a removed
    // output.
    for (auto* toplevels : {&m_done, &m_pending}) {
        for (Toplevel& toplevel : *toplevels) {
            toplevel.outputs.removeAll(output);
        }
    }
}
