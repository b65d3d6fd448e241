/*
 * Reads all properties of one portal interface through an asynchronous Properties.GetAll call on
 * the desktop object. It reports them, or nullopt, to a callback that runs only while the context
 * object lives.
 */
#include "PortalProbe.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "PortalRequest.h"
#include "platform/Log.h"

void PortalProbe::fetch(const QDBusConnection& bus, const QString& interface, QObject* context,
                        Answer answer) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalRequest::service(), PortalRequest::desktopPath(),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    get << interface;
    // With context as parent, the watcher and its pending answer are deleted if the context goes
    // first.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context,
        [interface, answer = std::move(answer)](QDBusPendingCallWatcher* call) {
            // Deferred, so the reply can still be read below.
            call->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *call;
            // Without the version property it is not the interface we know.
            if (reply.isError() || !reply.value().contains(QStringLiteral("version"))) {
                qCInfo(logKeys).noquote() << "the desktop portal offers no" << interface;
                answer(std::nullopt);
                return;
            }
            answer(reply.value());
        });
}
