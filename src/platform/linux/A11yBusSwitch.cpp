/*
 * Switches the accessibility bus on over D-Bus. enable reads the org.a11y.Status IsEnabled
 * property asynchronously, and turnOn sets it to true only when that read fails or says false.
 * Both calls use a two-second timeout, and a failed write is only logged.
 */
#include "A11yBusSwitch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "platform/Log.h"

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString enabledProperty = QStringLiteral("IsEnabled");
constexpr int callTimeoutMs = 2000;

}  // namespace

A11yBusSwitch::A11yBusSwitch(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

void A11yBusSwitch::enable() {
    // Reading first spares the launcher a write: it copies every write into the user's
    // desktop settings.
    auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
    message << statusInterface << enabledProperty;
    // The watcher is parented to this, so destroying the switch first also drops the pending
    // watcher and its lambda, which captures this.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // An error counts as off, so a property that cannot be read still gets a write
                // attempt rather than leaving the bus off.
                if (reply.isError() || !reply.value().variant().toBool()) {
                    turnOn();
                }
            });
}

void A11yBusSwitch::turnOn() {
    auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Set"));
    message << statusInterface << enabledProperty << QVariant::fromValue(QDBusVariant(true));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (call->isError()) {
                    qCWarning(logGeneral).noquote()
                        << "could not switch the accessibility bus on:" << call->error().name();
                }
            });
}
