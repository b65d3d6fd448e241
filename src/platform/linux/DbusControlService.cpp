/*
 * Exports this object's scriptable slots and State property on a D-Bus connection and claims the
 * well-known name, which decides whether this copy runs. claim registers the object first, then
 * asks for the name; when queued, it blocks in a local event loop until the name passes to this
 * connection. Each exported method only emits its matching signal, and setState stores the state
 * and, once registered, broadcasts PropertiesChanged. call is the client side, invoking a method
 * on whichever copy owns the name.
 */
#include "DbusControlService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QVariantMap>

#include "platform/Log.h"

DbusControlService::DbusControlService(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

// Only undone when claim registered the object; the name is released along with it.
DbusControlService::~DbusControlService() {
    if (m_registered) {
        m_bus.unregisterService(serviceName());
        m_bus.unregisterObject(objectPath());
    }
}

DbusControlService::Claim DbusControlService::claim(bool waitForPrevious) {
    // A disconnected bus has no daemon interface, which claim reports as unavailable.
    QDBusConnectionInterface* daemon = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!daemon) {
        return Claim::unavailable;
    }
    // The object is there before the name, so a call that follows the name finds it.
    if (!m_registered && !m_bus.registerObject(objectPath(), this,
                                               QDBusConnection::ExportScriptableSlots |
                                                   QDBusConnection::ExportScriptableProperties)) {
        qCWarning(logGeneral).noquote() << "Voxlin: could not serve the control object on D-Bus";
        return Claim::unavailable;
    }
    // Set once, so calling claim again skips registering the object a second time.
    m_registered = true;
    // Watched before asking, so a hand-over between the answer and the wait is not missed.
    QDBusServiceWatcher watcher(serviceName(), m_bus, QDBusServiceWatcher::WatchForOwnerChange);
    // DontAllowReplacement keeps a later copy from taking the name away from this one.
    const auto reply =
        daemon->registerService(serviceName(),
                                waitForPrevious ? QDBusConnectionInterface::QueueService
                                                : QDBusConnectionInterface::DontQueueService,
                                QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        return Claim::unavailable;
    }
    // Registered means the name is ours; NotRegistered means another copy holds it and we did not
    // queue; Queued falls through to the wait.
    switch (reply.value()) {
        case QDBusConnectionInterface::ServiceRegistered:
            return Claim::owned;
        case QDBusConnectionInterface::ServiceNotRegistered:
            return Claim::running;
        case QDBusConnectionInterface::ServiceQueued:
            break;
    }
    // Waiting for the old copy to quit, however long it takes: two copies must never run.
    QEventLoop loop;
    connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, &loop,
            [&](const QString&, const QString&, const QString& owner) {
                // Only a change naming this connection's unique name as the new owner ends the
                // wait; other owner changes are ignored.
                if (owner == m_bus.baseService()) {
                    loop.quit();
                }
            });
    // Checked after connecting, because if the name already passed to us, exec would wait for a
    // change that has already happened.
    if (daemon->serviceOwner(serviceName()).value() != m_bus.baseService()) {
        loop.exec();
    }
    return Claim::owned;
}

// The interface name equals the service name; any non-error reply, including one carrying values,
// gives an empty string.
QString DbusControlService::call(const QString& method, QDBusConnection bus) {
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(serviceName(), objectPath(), serviceName(), method));
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}

void DbusControlService::setState(const QString& state) {
    // An unchanged state sends no signal.
    if (state == m_state) {
        return;
    }
    m_state = state;
    // Before claim registers the object, the state is stored but not announced.
    if (!m_registered) {
        return;
    }
    QDBusMessage changed =
        QDBusMessage::createSignal(objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The PropertiesChanged arguments are the interface name, the changed properties, and an empty
    // list of invalidated ones.
    changed << serviceName() << QVariantMap{{QStringLiteral("State"), m_state}} << QStringList();
    m_bus.send(changed);
}

void DbusControlService::ShowMainWindow() {
    emit showMainWindowRequested();
}

void DbusControlService::StartDictation() {
    emit startRequested();
}

void DbusControlService::StopDictation() {
    emit stopRequested();
}

void DbusControlService::CancelDictation() {
    emit cancelRequested();
}

void DbusControlService::ToggleDictation() {
    emit toggleRequested();
}
