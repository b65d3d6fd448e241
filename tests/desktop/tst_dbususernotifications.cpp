// Notifications reaching the session's notification daemon (dunst), and none sent, nor any
// daemon started, on a bus where no daemon runs.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "DesktopApps.h"
#include "platform/QtClock.h"
#include "platform/linux/DbusUserNotifications.h"

namespace {

// Summaries and bodies of the notifications dunst has shown, once closed into its history.
QStringList shownByDaemon() {
    // close-all moves the notifications on screen into dunst's history. Otherwise "dunstctl
    // history" would not list them.
    DesktopApps::run(QStringLiteral("dunstctl"), {QStringLiteral("close-all")});
    const auto history = DesktopApps::run(QStringLiteral("dunstctl"), {QStringLiteral("history")});
    QStringList shown;
    // The history is JSON of the form {"data": [[entry, ...]]}, where each field of an entry is an
    // object holding "data". Failed or empty output gives an empty list.
    const auto groups = QJsonDocument::fromJson(history.value_or(QByteArray()))
                            .object()
                            .value(QStringLiteral("data"))
                            .toArray();
    for (const auto& group : groups) {
        for (const auto& entry : group.toArray()) {
            const auto object = entry.toObject();
            // Each entry becomes "summary / body", the form the reach test looks for.
            shown << object.value(QStringLiteral("summary")).toObject().value("data").toString() +
                         QStringLiteral(" / ") +
                         object.value(QStringLiteral("body")).toObject().value("data").toString();
        }
    }
    return shown;
}

}  // namespace

class TestDbusUserNotifications : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void authorizationIsGrantedLater();
    void notificationReachesTheDaemon();
    void sameIdentifierReplaces();
    void withoutDaemonNothingIsSentOrStarted();

private:
    QtClock m_clock;
};

void TestDbusUserNotifications::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                 QStringLiteral("org.freedesktop.Notifications")),
             "no notification daemon: run inside tests/desktop/session.sh");
}

void TestDbusUserNotifications::authorizationIsGrantedLater() {
    DbusUserNotifications notifications(m_clock, QStringLiteral("Voxlin"), QString());
    std::optional<bool> granted;
    notifications.requestAuthorization([&](bool answer) { granted = answer; });
    // The answer must not arrive during the request itself, only later from the event loop.
    QVERIFY(!granted);
    QTRY_VERIFY(granted.has_value());
    QVERIFY(*granted);
}

void TestDbusUserNotifications::notificationReachesTheDaemon() {
    DbusUserNotifications notifications(m_clock, QStringLiteral("Voxlin"),
                                        QStringLiteral("org.example.Voxlin"));
    // Each delivery carries the caller's identifier and the daemon's notification id.
    QSignalSpy delivered(&notifications, &DbusUserNotifications::delivered);
    notifications.post(QStringLiteral("pending"), QStringLiteral("Transcription ready"),
                       QStringLiteral("Copied to the clipboard (reach test)"));
    QVERIFY(delivered.wait(10000));
    QCOMPARE(delivered.first().at(0).toString(), QStringLiteral("pending"));
    // The daemon's id must be positive.
    QVERIFY(delivered.first().at(1).toUInt() > 0);
    // The daemon's history is polled for up to 10 s until the notification shows up.
    QTRY_VERIFY_WITH_TIMEOUT(shownByDaemon().contains(QStringLiteral(
                                 "Transcription ready / Copied to the clipboard (reach test)")),
                             10000);
}

void TestDbusUserNotifications::sameIdentifierReplaces() {
    DbusUserNotifications notifications(m_clock, QStringLiteral("Voxlin"), QString());
    QSignalSpy delivered(&notifications, &DbusUserNotifications::delivered);
    // Posts one notification and returns the daemon id from the newest delivery, or 0 if no
    // delivery arrived within 10 s.
    const auto post = [&](const QString& identifier, const QString& body) {
        notifications.post(identifier, QStringLiteral("Replace test"), body);
        const qsizetype before = delivered.size();
        return delivered.wait(10000) || delivered.size() > before ? delivered.last().at(1).toUInt()
                                                                  : 0u;
    };
    const uint first = post(QStringLiteral("a"), QStringLiteral("one"));
    const uint again = post(QStringLiteral("a"), QStringLiteral("two"));
    const uint other = post(QStringLiteral("b"), QStringLiteral("three"));
    QVERIFY(first > 0);
    // Posting again under identifier "a" must reuse the daemon's id, so the new notification
    // replaces the old one.
    QCOMPARE(again, first);
    // A different identifier must get a fresh, non-zero id.
    QVERIFY(other > 0 && other != first);
}

void TestDbusUserNotifications::withoutDaemonNothingIsSentOrStarted() {
    // A bus of our own with the usual session configuration: an installed daemon could be
    // started on it by a call to its name.
    QProcess daemon;
    // --nofork keeps the daemon a child of QProcess, and --print-address=1 writes the bus address
    // to standard output.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QVERIFY(daemon.waitForStarted(10000));
    // The address line is only ready once the daemon is listening.
    QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 10000);
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    {
        // The connection gets its own name so it can be closed by that name after the block.
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("empty"));
        QVERIFY(bus.isConnected());
        DbusUserNotifications notifications(m_clock, QStringLiteral("Voxlin"), QString(), bus);
        QSignalSpy dropped(&notifications, &DbusUserNotifications::dropped);
        QSignalSpy delivered(&notifications, &DbusUserNotifications::delivered);
        notifications.post(QStringLiteral("x"), QStringLiteral("Nobody"), QStringLiteral("here"));
        // On this bus the post must end in dropped, with no delivery at all.
        QVERIFY(dropped.wait(10000));
        QCOMPARE(delivered.size(), 0);
        // The post must not have started a daemon by calling its name.
        QVERIFY(
            !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")));
    }
    // The connection is closed only after the block, once the notifications object that used it is
    // gone, and before the daemon stops.
    QDBusConnection::disconnectFromBus(QStringLiteral("empty"));
    daemon.terminate();
    QVERIFY(daemon.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestDbusUserNotifications)
#include "tst_dbususernotifications.moc"
