#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One shortcut as the global-shortcuts portal passes it: an id of ours and its properties
// (description, preferred_trigger; trigger_description in answers). D-Bus type (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;

    /// Registers the type and its list with QtDBus; call before the first use.
    static void registerType();
    /// Reads an a(sa{sv}) value out of a portal's results.
    static QList<PortalShortcut> listFrom(const QVariant& value);
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

Q_DECLARE_METATYPE(PortalShortcut)
