#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include "platform/UserNotifications.h"

class Clock;

// Desktop notifications over org.freedesktop.Notifications on the session bus. A notification
// posted again under the same identifier replaces the one shown before.
class DbusUserNotifications : public QObject, public UserNotifications {
    Q_OBJECT
public:
    /// appName is shown by the server; desktopEntry names our .desktop file (the application
    /// id) so the server can pick our icon.
    DbusUserNotifications(Clock& clock, QString appName, QString desktopEntry,
                          QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);

    /// Granted on the next turn of the main loop: the desktop asks no permission.
    void requestAuthorization(std::function<void(bool granted)> done) override;
    /// Sends the notification when a server owns the name; otherwise drops it.
    void post(const QString& identifier, const QString& title, const QString& body) override;

signals:
    /// A notification was handed to the server (with the id the server gave it), or dropped.
    void delivered(const QString& identifier, uint serverId);
    void dropped(const QString& identifier);

private:
    void send(const QString& identifier, const QString& title, const QString& body);

    Clock& m_clock;
    QString m_appName;
    QString m_desktopEntry;
    QDBusConnection m_bus;
    // The server's id of the last notification under each identifier.
    QHash<QString, uint> m_serverIds;
};
