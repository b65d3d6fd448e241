#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// Asks the desktop portal whether it offers an interface, by reading the interface's
// properties: the front end exports only the interfaces some back end of this desktop
// implements, so an error means "not here". Never blocks: the portal may be starting.
class PortalProbe {
public:
    using Answer = std::function<void(const std::optional<QVariantMap>& properties)>;

    /// Calls answer, in context, with the interface's properties, or nullopt when it is absent.
    static void fetch(const QDBusConnection& bus, const QString& interface, QObject* context,
                      Answer answer);
};
