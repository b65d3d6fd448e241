/*
 * Posts desktop notifications in two asynchronous D-Bus steps: post asks the bus whether the
 * notification service name has an owner, and only then does send call Notify. Each reply comes
 * back on the main loop through a pending-call watcher owned by this object, and ends in either
 * delivered or dropped for the identifier. Ids the server returns are kept per identifier in
 * m_serverIds, so a later post under the same identifier replaces the earlier notification.
 */
#include "DbusUserNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
// A notification server that does not answer within this is treated as absent.
constexpr int callTimeoutMs = 1000;

}  // namespace

DbusUserNotifications::DbusUserNotifications(Clock& clock, QString appName, QString desktopEntry,
                                             QDBusConnection bus, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_appName(std::move(appName)),
      m_desktopEntry(std::move(desktopEntry)),
      m_bus(std::move(bus)) {}

void DbusUserNotifications::requestAuthorization(std::function<void(bool granted)> done) {
    // Always grants; done is handed to the clock instead of being called inline.
    m_clock.post(this, [done = std::move(done)] { done(true); });
}

void DbusUserNotifications::post(const QString& identifier, const QString& title,
                                 const QString& body) {
    // WORKAROUND: calling Notify while nobody owns the name makes the bus start any installed
    // server through activation (a second copy next to a running one was seen); ask first.
    auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    message << service;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier, title, body](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // A failed call, a timeout or a false answer all drop the notification; nothing is
                // retried or queued for later.
                const QDBusPendingReply<bool> owned = *call;
                if (owned.isError() || !owned.value()) {
                    qCInfo(logGeneral) << "no notification server; a notification was dropped";
                    emit dropped(identifier);
                    return;
                }
                send(identifier, title, body);
            });
}

void DbusUserNotifications::send(const QString& identifier, const QString& title,
                                 const QString& body) {
    auto message =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                       service, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!m_desktopEntry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    }
    // Notify's arguments in order: app name, the id to replace (0 for a first post, which asks for
    // a new notification), no icon, summary, body, no actions, hints, and -1 to let the server
    // pick how long it shows.
    message << m_appName << m_serverIds.value(identifier, 0u) << QString() << title << body
            << QStringList() << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (reply.isError()) {
                    qCWarning(logGeneral).noquote()
                        << "notification server refused a notification:" << reply.error().name();
                    emit dropped(identifier);
                    return;
                }
                // A refused send leaves any earlier id for this identifier in place.
                m_serverIds.insert(identifier, reply.value());
                emit delivered(identifier, reply.value());
            });
}
