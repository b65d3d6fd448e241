/*
 * Keeps one xdg-output object per wl_output the connection reports, with the logical rectangle
 * that object describes. Position and size events fill a pending rectangle. The done event copies
 * it into the published geometry and emits changed only when it differs. The scale is always read
 * from the connection. Entries follow the connection's output added and removed signals.
 */
#include "WaylandOutputs.h"

#include <wayland-client.h>

#include "WaylandConnection.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

void ignoreOutputText(void*, zxdg_output_v1*, const char*) {}

}  // namespace

WaylandOutputs::WaylandOutputs(WaylandConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection) {
    // Without the xdg-output manager no entry is made and no signal is connected, so outputs()
    // stays empty and geometry() is always empty.
    if (!connection.outputManager()) {
        return;
    }
    for (wl_output* output : connection.outputs()) {
        add(output);
    }
    connect(&connection, &WaylandConnection::outputAdded, this, &WaylandOutputs::add);
    connect(&connection, &WaylandConnection::outputRemoved, this, &WaylandOutputs::remove);
    // A scale change emits changed for that output even when its rectangle is unchanged, since
    // scale() reads the connection's value afresh.
    connect(&connection, &WaylandConnection::outputScaleChanged, this, &WaylandOutputs::changed);
    // The roundtrip lets each output's first position, size and done events arrive, so outputs()
    // is filled when the constructor returns.
    m_connection.roundtrip();
}

WaylandOutputs::~WaylandOutputs() {
    for (const Entry& entry : std::as_const(m_entries)) {
        zxdg_output_v1_destroy(entry.details);
    }
}

QList<WaylandOutputs::Output> WaylandOutputs::outputs() const {
    QList<Output> known;
    for (const Entry& entry : m_entries) {
        // An entry whose first done has not arrived still has an empty geometry and is left out.
        if (!entry.geometry.isEmpty()) {
            known.append({entry.output, entry.geometry, m_connection.outputScale(entry.output)});
        }
    }
    return known;
}

QRect WaylandOutputs::geometry(wl_output* output) const {
    for (const Entry& entry : m_entries) {
        if (entry.output == output) {
            return entry.geometry;
        }
    }
    return {};
}

int WaylandOutputs::scale(wl_output* output) const {
    return m_connection.outputScale(output);
}

void WaylandOutputs::add(wl_output* output) {
    static const zxdg_output_v1_listener listener{
        &WaylandOutputs::logicalPosition, &WaylandOutputs::logicalSize, &WaylandOutputs::done,
        &ignoreOutputText, &ignoreOutputText};
    zxdg_output_v1* details =
        zxdg_output_manager_v1_get_xdg_output(m_connection.outputManager(), output);
    zxdg_output_v1_add_listener(details, &listener, this);
    m_entries.append({output, details, {}, {}});
}

void WaylandOutputs::remove(wl_output* output) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].output == output) {
            // The entry leaves the list before its object is destroyed, so entryOf() no longer
            // finds it.
            zxdg_output_v1_destroy(m_entries.takeAt(i).details);
            return;
        }
    }
}

WaylandOutputs::Entry* WaylandOutputs::entryOf(zxdg_output_v1* details) {
    for (Entry& entry : m_entries) {
        if (entry.details == details) {
            return &entry;
        }
    }
    return nullptr;
}

void WaylandOutputs::logicalPosition(void* data, zxdg_output_v1* details, int32_t x, int32_t y) {
    if (Entry* entry = static_cast<WaylandOutputs*>(data)->entryOf(details)) {
        entry->pending.moveTopLeft(QPoint(x, y));
    }
}

void WaylandOutputs::logicalSize(void* data, zxdg_output_v1* details, int32_t width,
                                 int32_t height) {
    if (Entry* entry = static_cast<WaylandOutputs*>(data)->entryOf(details)) {
        entry->pending.setSize(QSize(width, height));
    }
}

void WaylandOutputs::done(void* data, zxdg_output_v1* details) {
    auto* self = static_cast<WaylandOutputs*>(data);
    Entry* entry = self->entryOf(details);
    // For example, an output moved from (0,0) to (1920,0) at 1920x1080 emits changed once, at
    // done. A done that repeats the same rectangle emits nothing.
    if (entry && entry->geometry != entry->pending) {
        entry->geometry = entry->pending;
        emit self->changed(entry->output);
    }
}
