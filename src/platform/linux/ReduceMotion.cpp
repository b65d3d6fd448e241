/*
 * Decides whether to reduce motion from VOXLIN_REDUCE_MOTION when it holds a recognised value,
 * else from GNOME's enable-animations key inverted, and then follows that key through a GSettings
 * change signal until destruction.
 */
#include "ReduceMotion.h"

// GLib names struct members "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

constexpr const char* schemaId = "org.gnome.desktop.interface";
constexpr const char* key = "enable-animations";

// g_settings_new() aborts the process for a schema that is not installed, so look first.
GSettings* desktopSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) {
        return nullptr;
    }
    // TRUE searches parent schema sources as well as the default one.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema) {
        return nullptr;
    }
    const bool hasKey = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    // The schema reference is dropped here; g_settings_new looks the schema up again by its id.
    return hasKey ? g_settings_new(schemaId) : nullptr;
}

}  // namespace

ReduceMotion::ReduceMotion(QObject* parent) : QObject(parent) {
    if (const auto chosen = fromEnvironment(qgetenv("VOXLIN_REDUCE_MOTION"))) {
        m_reduce = *chosen;
        // A choice made in the environment is final: no settings object is made, so nothing is
        // followed and the destructor has nothing to release.
        return;
    }
    m_settings = desktopSettings();
    if (!m_settings) {
        return;
    }
    m_reduce = !g_settings_get_boolean(m_settings, key);
    // The handler is swapped, so it receives this object as its first argument; the unary plus
    // turns the capture-less lambda into the plain function pointer that G_CALLBACK needs.
    m_handler = g_signal_connect_swapped(
        m_settings, "changed::enable-animations",
        G_CALLBACK(+[](ReduceMotion* self) { self->readDesktop(); }), this);
}

ReduceMotion::~ReduceMotion() {
    if (m_settings) {
        g_signal_handler_disconnect(m_settings, m_handler);
        g_object_unref(m_settings);
    }
}

std::optional<bool> ReduceMotion::fromEnvironment(const QByteArray& value) {
    const QByteArray v = value.trimmed().toLower();
    if (v == "1" || v == "true" || v == "yes") {
        return true;
    }
    if (v == "0" || v == "false" || v == "no") {
        return false;
    }
    return std::nullopt;
}

void ReduceMotion::readDesktop() {
    const bool reduce = !g_settings_get_boolean(m_settings, key);
    // A signal that repeats the current value emits nothing.
    if (reduce != m_reduce) {
        m_reduce = reduce;
        emit changed(reduce);
    }
}
