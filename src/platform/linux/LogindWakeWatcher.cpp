/*
 * Listens for logind's PrepareForSleep signal on the given bus and turns its false form, sent on
 * resume, into didWake.
 */
#include "LogindWakeWatcher.h"

#include "platform/Log.h"

LogindWakeWatcher::LogindWakeWatcher(QDBusConnection bus, QObject* parent) : QObject(parent) {
    if (!bus.isConnected()) {
        qCInfo(logGeneral) << "no system bus; wake from sleep goes unnoticed";
        return;
    }
    // m_watching records whether the subscription was accepted.
    m_watching = bus.connect(QStringLiteral("org.freedesktop.login1"),
                             QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"),
                             QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void LogindWakeWatcher::prepareForSleep(bool sleeping) {
    // true announces the coming sleep and is ignored.
    if (!sleeping) {
        emit didWake();
    }
}
