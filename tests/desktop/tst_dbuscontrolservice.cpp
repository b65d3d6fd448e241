// The program's name and control object on the session's bus, seen from a second connection
// as another copy or a script would see them.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/linux/DbusControlService.h"

namespace {

// The method goes to the service's well-known name and object path. The tests pass the service
// name as the interface too, since that is the interface the object exports.
QDBusMessage methodCall(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(DbusControlService::serviceName(),
                                          DbusControlService::objectPath(), interface, method);
}

}  // namespace

// Writes down each PropertiesChanged signal as "interface state".
class PropertiesWatcher : public QObject {
    Q_OBJECT
public:
    // Entries are kept in arrival order, so the comparison also checks the order of the signals.
    QStringList seen;
public slots:
    // The third argument, the list of invalidated properties, is ignored. A change without State
    // records only "interface " with an empty state.
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
        seen << interface + QLatin1Char(' ') + properties.value(QStringLiteral("State")).toString();
    }
};

class TestDbusControlService : public QObject {
    Q_OBJECT

    // Another client of the same bus, with its own unique name.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));

    // Asks the bus from the other connection, answered while the event loop runs.
    QDBusMessage ask(const QDBusMessage& message) {
        // An async call plus qWaitFor keeps the event loop running. The service object lives on
        // this same thread and can only answer that way.
        QDBusPendingCall pending = other.asyncCall(message);
        // After 10 s with no answer it returns a default message, whose type is InvalidMessage, so
        // every type comparison fails.
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000)) {
            return {};
        }
        return pending.reply();
    }

private slots:
    void oneCopyHoldsTheNameAndTheOthersCallIt() {
        DbusControlService first;
        // The first copy takes the name. Passing false makes the second copy report the existing
        // owner instead of queueing for the name.
        QCOMPARE(first.claim(false), DbusControlService::Claim::owned);
        DbusControlService second(other);
        QCOMPARE(second.claim(false), DbusControlService::Claim::running);

        struct Case {
            const char* method;
            void (DbusControlService::*signal)();
        };
        // Each exported method must produce exactly one emission of its matching signal on the
        // copy that owns the name.
        for (const Case& c : {Case{"ShowMainWindow", &DbusControlService::showMainWindowRequested},
                              Case{"StartDictation", &DbusControlService::startRequested},
                              Case{"StopDictation", &DbusControlService::stopRequested},
                              Case{"CancelDictation", &DbusControlService::cancelRequested},
                              Case{"ToggleDictation", &DbusControlService::toggleRequested}}) {
            QSignalSpy requested(&first, c.signal);
            const QDBusMessage reply =
                ask(methodCall(DbusControlService::serviceName(), QString::fromLatin1(c.method)));
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
            QCOMPARE(requested.size(), 1);
        }
        // Nothing else of the object is callable.
        QCOMPARE(ask(methodCall(DbusControlService::serviceName(), QStringLiteral("deleteLater")))
                     .type(),
                 QDBusMessage::ErrorMessage);
    }

    void theStateIsAPropertyThatAnnouncesItsChanges() {
        DbusControlService service;
        QCOMPARE(service.claim(false), DbusControlService::Claim::owned);
        // Properties.Get takes the interface name and the property name, in that order, as its
        // arguments.
        QDBusMessage get =
            methodCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << DbusControlService::serviceName() << QStringLiteral("State");
        QDBusMessage reply = ask(get);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The reply wraps the value in a QDBusVariant. A new service reports "idle".
        QCOMPARE(reply.arguments().at(0).value<QDBusVariant>().variant().toString(),
                 QStringLiteral("idle"));

        PropertiesWatcher watcher;
        // The old-style SLOT string must match the slot's signature exactly, otherwise connect
        // returns false.
        QVERIFY(other.connect(DbusControlService::serviceName(), DbusControlService::objectPath(),
                              QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("PropertiesChanged"), &watcher,
                              SLOT(changed(QString, QVariantMap, QStringList))));
        service.setState(QStringLiteral("recording"));
        service.setState(QStringLiteral("recording"));  // no change, no signal
        service.setState(QStringLiteral("working"));
        // Exactly two signals are expected, because the repeated "recording" sends nothing. QTRY
        // waits, since the signals only arrive through the bus.
        QTRY_COMPARE(watcher.seen,
                     (QStringList{"io.voxlin.Voxlin recording", "io.voxlin.Voxlin working"}));
        reply = ask(get);
        QCOMPARE(reply.arguments().at(0).value<QDBusVariant>().variant().toString(),
                 QStringLiteral("working"));
    }

    void aRestartWaitsForTheOldCopyToLetGo() {
        // It is held through a unique_ptr so that it can be destroyed while the new copy waits for
        // the name.
        auto old = std::make_unique<DbusControlService>();
        QCOMPARE(old->claim(false), DbusControlService::Claim::owned);
        // The old copy quits once the new one waits in the queue for the name.
        QTimer::singleShot(0, this, [&old] { old.reset(); });
        DbusControlService next(other);
        QCOMPARE(next.claim(true), DbusControlService::Claim::owned);
        // Checks that the old copy was already gone when the claim returned owned.
        QVERIFY(!old);
    }
};

QTEST_MAIN(TestDbusControlService)
#include "tst_dbuscontrolservice.moc"
