/*
 * Holds one portal session. create() sends CreateSession, stores the returned handle and listens
 * for the desktop's Closed signal, and call() sends methods on that session with the handle
 * prepended. Each send, close or Closed deletes the previous pending PortalRequest, which closes
 * its Request object if still unanswered. close() tells the portal to end the session, while
 * onClosed() only forgets it.
 */
#include "PortalSession.h"

#include <QDBusObjectPath>

#include "PortalRequest.h"

PortalSession::PortalSession(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

PortalSession::~PortalSession() {
    close();
}

void PortalSession::create(const QString& interface) {
    // Any earlier session is closed first, so one object never holds two.
    close();
    m_interface = interface;
    PortalRequest* request =
        send(QStringLiteral("CreateSession"), {},
             {{QStringLiteral("session_handle_token"), PortalRequest::newToken()}});
    connect(
        request, &PortalRequest::answered, this, [this](uint response, const QVariantMap& results) {
            // Read before the test, so that close() below also closes a handle that came with a
            // failed answer.
            m_path = PortalRequest::objectPath(results.value(QStringLiteral("session_handle")));
            if (response == PortalRequest::success && !m_path.isEmpty()) {
                m_bus.connect(PortalRequest::service(), m_path, PortalRequest::sessionInterface(),
                              QStringLiteral("Closed"), this, SLOT(onClosed()));
                emit created(response);
                return;
            }
            close();
            // Success without a handle is reported as ended, so the owner sees a failure.
            emit created(response == PortalRequest::success ? uint(PortalRequest::ended)
                                                            : response);
        });
}

PortalRequest* PortalSession::call(const QString& method, QVariantList arguments,
                                   const QVariantMap& options) {
    arguments.prepend(QVariant::fromValue(QDBusObjectPath(m_path)));
    return send(method, arguments, options);
}

PortalRequest* PortalSession::send(const QString& method, const QVariantList& arguments,
                                   const QVariantMap& options) {
    // Deleting an unanswered request closes its Request object on the portal.
    delete m_pending;
    m_pending = PortalRequest::call(m_bus, m_interface, method, arguments, options, this);
    // Before the caller's own connection: a request that answered is no longer ours to drop.
    connect(m_pending, &PortalRequest::answered, this, [this] { m_pending = nullptr; });
    return m_pending;
}

void PortalSession::close() {
    delete m_pending;
    if (m_path.isEmpty()) {
        return;
    }
    unsubscribe();
    // The path is cleared afterwards, so a later create() or the destructor does not close it
    // twice.
    PortalRequest::close(m_bus, m_path, PortalRequest::sessionInterface());
    m_path.clear();
}

void PortalSession::onClosed() {
    // The desktop already closed the session: it is forgotten without sending Close.
    delete m_pending;
    unsubscribe();
    m_path.clear();
    emit closed();
}

void PortalSession::unsubscribe() {
    m_bus.disconnect(PortalRequest::service(), m_path, PortalRequest::sessionInterface(),
                     QStringLiteral("Closed"), this, SLOT(onClosed()));
}
