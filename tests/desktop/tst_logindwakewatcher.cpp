// Wake from sleep, from logind's signal; here a stand-in for logind on the session bus.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include "platform/linux/LogindWakeWatcher.h"

// Each test function builds its own watcher on the bus it is given, so the two cases share no
// state.
class TestLogindWakeWatcher : public QObject {
    Q_OBJECT

private slots:
    void wakesOnlyAfterSleep();
    void withoutBusStaysSilent();
};

// The only signal that may count is the second one, where the argument is false.
void TestLogindWakeWatcher::wakesOnlyAfterSleep() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), "no session bus: run inside tests/desktop/session.sh");
    // registerService returns false if another connection already owns the name, for instance a
    // real logind on this bus, and the test then stops before any signal is sent.
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.login1")));
    LogindWakeWatcher watcher(bus);
    QVERIFY(watcher.isWatching());
    QSignalSpy woke(&watcher, &LogindWakeWatcher::didWake);
    // The signal carries one bool argument, and send reports only whether the message was queued
    // on the bus, not whether the watcher received it.
    const auto prepareForSleep = [&](bool sleeping) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                                 QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        return bus.send(signal);
    };
    QVERIFY(prepareForSleep(true));
    QVERIFY(prepareForSleep(false));
    // The spy waits up to 10 s for the first didWake.
    QVERIFY(woke.wait(10000));
    // The signals arrive in order: the one for going to sleep was passed over.
    QCOMPARE(woke.size(), 1);
    // Releasing the name lets a later run on the same bus claim it again.
    QVERIFY(bus.unregisterService(QStringLiteral("org.freedesktop.login1")));
}

// A bus address whose socket path does not exist gives a connection that is not connected, and the
// watcher must then report that it is not watching.
void TestLogindWakeWatcher::withoutBusStaysSilent() {
    QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/voxlin-bus"), QStringLiteral("nowhere"));
    LogindWakeWatcher watcher(nowhere);
    QVERIFY(!watcher.isWatching());
    // Dropping the named connection frees the name so a later run can reuse it.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

QTEST_GUILESS_MAIN(TestLogindWakeWatcher)
#include "tst_logindwakewatcher.moc"
