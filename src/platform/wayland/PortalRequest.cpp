/*
 * Wraps one portal call whose answer arrives on a Request object. call() subscribes to Response on
 * the path predicted from our unique bus name and a fresh token, then sends the method. onReply
 * moves the subscription if the portal returns another path, and turns a refused call into ended.
 * finish emits answered once and schedules deletion; deleting an unanswered request closes its
 * Request object.
 */
#include "PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

#include "platform/Log.h"

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

PortalRequest::PortalRequest(const QDBusConnection& bus, const QString& method, QObject* parent)
    : QObject(parent), m_bus(bus), m_method(method) {}

PortalRequest::~PortalRequest() {
    if (!m_answered && !m_path.isEmpty()) {
        // Takes down the dialog of a question nobody waits for any more.
        close(m_bus, m_path, requestInterface);
    }
    forget();
}

PortalRequest* PortalRequest::call(const QDBusConnection& bus, const QString& interface,
                                   const QString& method, const QVariantList& arguments,
                                   QVariantMap options, QObject* parent) {
    auto* request = new PortalRequest(bus, method, parent);
    // The token goes into handle_token so that the portal uses the path we already listen on.
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    // Subscribing before sending keeps a Response given at once from being lost.
    request->listen(handlePath(bus, QStringLiteral("request"), token));
    QDBusMessage message =
        QDBusMessage::createMethodCall(service(), desktopPath(), interface, method);
    message.setArguments(QVariantList(arguments) << options);
    // The watcher is a child of the request, so deleting the request drops the pending reply too.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, &PortalRequest::onReply);
    return request;
}

QString PortalRequest::newToken() {
    // A random unsigned 32-bit number in decimal after a letters-only prefix, so every character
    // is valid in an object path element.
    return QStringLiteral("voxlin%1").arg(QRandomGenerator::global()->generate());
}

QString PortalRequest::handlePath(const QDBusConnection& bus, const QString& folder,
                                  const QString& token) {
    // A unique name ":1.42" becomes "1_42", giving e.g. .../desktop/request/1_42/<token>.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return desktopPath() + QLatin1Char('/') + folder + QLatin1Char('/') + sender +
           QLatin1Char('/') + token;
}

QString PortalRequest::objectPath(const QVariant& value) {
    // Accepts both a typed object path and a plain string.
    return value.canConvert<QDBusObjectPath>() ? value.value<QDBusObjectPath>().path()
                                               : value.toString();
}

void PortalRequest::close(const QDBusConnection& bus, const QString& path,
                          const QString& interface) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(service(), path, interface, QStringLiteral("Close"));
    // A portal that is gone has nothing of ours to close: starting it for that is no use.
    message.setAutoStartService(false);
    bus.send(message);
}

bool PortalRequest::listen(const QString& path) {
    m_path = path;
    return m_bus.connect(service(), m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::forget() {
    if (!m_path.isEmpty()) {
        m_bus.disconnect(service(), m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
    }
}

void PortalRequest::onReply(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        qCWarning(logKeys).noquote()
            << "the desktop portal refused" << m_method << "-" << reply.error().name();
        finish(ended, {});
        return;
    }
    // Portals older than 0.9 choose the path themselves; the answer may then come too early
    // for us, but that is all they allow.
    if (!m_answered && reply.value().path() != m_path) {
        forget();
        listen(reply.value().path());
    }
}

void PortalRequest::onResponse(uint response, const QVariantMap& results) {
    finish(response, results);
}

void PortalRequest::finish(uint response, const QVariantMap& results) {
    if (m_answered) {
        return;
    }
    m_answered = true;
    forget();
    // deleteLater rather than delete, so slots connected to answered can still use the object
    // during the emit.
    deleteLater();
    emit answered(response, results);
}
