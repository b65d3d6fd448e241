/*
 * Tests AccountStore against a fake auth session and an in-memory settings service, with every
 * wait running on the simulated desktop's virtual clock. Each test sets fields on the service,
 * such as latency, status, online and email, or on the auth session, and calls into the store. It
 * then advances virtual time, so asynchronous loads finish at exact, repeatable moments. Signal
 * spies count the store's change notifications. LogCounter counts and swallows log lines that
 * mention a given text.
 */
#include <QSignalSpy>
#include <QTest>

#include "FakeAuthSession.h"
#include "FakeSettingsService.h"
#include "platform/sim/SimDesktop.h"
#include "service/AccountStore.h"
#include "service/Backend.h"
#include "service/TransportError.h"

namespace {

// The store signed in as "ada" against the in-memory service, on virtual time.
struct Fixture {
    // Members are built in declaration order, and later ones take references to the desktop's
    // clock and bundle, so the desktop must come first.
    SimDesktop desktop;
    FakeAuthSession auth{FakeAuthSession::user(QStringLiteral("ada"))};
    FakeSettingsService service{desktop.clock};
    Backend backend{service, auth, desktop.bundle, QStringLiteral("6.1.0")};
    AccountStore store{backend, auth, desktop.clock, desktop.bundle};
    // Counts signedOut emissions through the connection made in the constructor.
    int forgotten = 0;

    Fixture() {
        QObject::connect(&store, &AccountStore::signedOut, [this] { ++forgotten; });
    }
    /// Runs a refresh to its end.
    void refresh() {
        store.refresh();
        // Advancing by exactly the service latency lets the one pending answer land. This holds
        // only when no other load with a longer latency is still out.
        desktop.advance(service.latency);
    }
};

// Counts (and keeps out of the output) the log lines that mention a text.
struct LogCounter {
    // These are static because the handler installed below is a capture-less lambda turned into a
    // plain function pointer, so it can reach no per-object state. Only one LogCounter can be
    // active at a time.
    static inline QString needle;
    static inline int count = 0;
    static inline QtMessageHandler previous = nullptr;

    explicit LogCounter(const QString& text) {
        needle = text;
        count = 0;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (message.contains(needle)) {
                    ++count;
                } else {
                    // Lines that don't match go on to the handler that was installed before, so
                    // other output still appears.
                    previous(type, context, message);
                }
            });
    }
    // Puts the earlier handler back, so the counting ends with this object's scope.
    ~LogCounter() { qInstallMessageHandler(previous); }
};

}  // namespace

class AccountStoreTest : public QObject {
    Q_OBJECT
private slots:
    // Two refreshes each switch loading on and then off, which gives four loading signals. The
    // second refresh returns an identical record, so accountChanged fires only once.
    void refreshLoadsTheRecordAndNotifiesOnlyOnChange() {
        Fixture f;
        f.service.latency = 1;
        QSignalSpy account(&f.store, &AccountStore::accountChanged);
        QSignalSpy loading(&f.store, &AccountStore::isLoadingChanged);
        QSignalSpy error(&f.store, &AccountStore::errorChanged);
        f.store.refresh();
        QVERIFY(f.store.isLoading());
        QVERIFY(!f.store.hasAccount());
        f.desktop.advance(1);
        QVERIFY(!f.store.isLoading());
        QCOMPARE(f.store.email(), QStringLiteral("ada@example.com"));
        QCOMPARE(f.store.property("email").toString(), QStringLiteral("ada@example.com"));
        // The first request must carry a bearer header built from the signed-in user's token.
        QVERIFY(f.service.requests().first().headers.contains(
            qMakePair(QByteArray("Authorization"), QByteArray("Bearer token-ada"))));

        f.refresh();  // the same record again
        QCOMPARE(account.size(), 1);
        QCOMPARE(loading.size(), 4);
        QCOMPARE(error.size(), 0);
    }

    // The first refresh loads the record and the 500 leaves an error. After the auth user goes
    // away, a refresh sends nothing and drops the record, but the earlier error text stays and
    // loading never toggles.
    void withoutUserRefreshForgetsTheRecordWithoutRequest() {
        Fixture f;
        f.refresh();
        f.service.accountStatus = 500;
        f.refresh();
        QVERIFY(f.store.hasError());
        f.auth.setUser(std::nullopt);
        f.service.clearRequests();
        QSignalSpy loading(&f.store, &AccountStore::isLoadingChanged);

        f.refresh();
        QVERIFY(f.service.requests().isEmpty());
        QVERIFY(!f.store.hasAccount());
        QCOMPARE(f.store.error(), std::optional<QString>(QStringLiteral("Service unavailable")));
        QCOMPARE(loading.size(), 0);
    }

    void failedLoadKeepsTheRecordUntilASuccessClearsTheError_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("description");
        QTest::newRow("service error") << false << QStringLiteral("Service unavailable");
        // Offline keeps status 200, so only the transport failure is exercised, and its error
        // description becomes the store's error text.
        QTest::newRow("offline") << true
                                 << TransportError::make(TransportError::notConnected).description;
    }

    void failedLoadKeepsTheRecordUntilASuccessClearsTheError() {
        QFETCH(bool, offline);
        QFETCH(QString, description);
        Fixture f;
        f.refresh();
        f.service.online = !offline;
        f.service.accountStatus = offline ? 200 : 500;
        f.refresh();
        QCOMPARE(f.store.email(), QStringLiteral("ada@example.com"));
        QCOMPARE(f.store.error(), std::optional<QString>(description));
        QVERIFY(!f.store.isLoading());

        f.service.online = true;
        f.service.accountStatus = 200;
        f.service.email = QStringLiteral("ada@new.example.com");
        f.refresh();
        QVERIFY(!f.store.hasError());
        QCOMPARE(f.store.email(), QStringLiteral("ada@new.example.com"));
    }

    // The first load takes 2 s and the second takes 1 s. At 1.5 s only the second answer has
    // arrived. At 2.0 s the first one lands and overwrites it, and loading clears only after both
    // are done.
    void overlappingRefreshesLastToFinishDecides() {
        Fixture f;
        f.service.email = QStringLiteral("first@example.com");
        f.service.latency = 2;
        f.store.refresh();
        f.service.email = QStringLiteral("second@example.com");
        f.service.latency = 1;
        f.store.refresh();

        f.desktop.advance(1.5);
        QCOMPARE(f.store.email(), QStringLiteral("second@example.com"));
        QVERIFY(f.store.isLoading());  // the first load is still on its way
        f.desktop.advance(0.5);
        QCOMPARE(f.store.email(), QStringLiteral("first@example.com"));
        QVERIFY(!f.store.isLoading());
    }

    // The load is still in flight when signOut runs, and its answer at t=1 must leave no record,
    // error or loading state behind.
    void recordArrivingAfterSignOutIsDropped() {
        Fixture f;
        f.service.latency = 1;
        f.store.refresh();
        f.store.signOut();
        f.desktop.advance(1);
        QVERIFY(!f.store.hasAccount());
        QVERIFY(!f.store.hasError());
        QVERIFY(!f.store.isLoading());
    }

    // requestAt is when the account request is expected. The test checks 0.05 s before it and 0.05
    // s after it. With a client loaded at 0.35 s, the request lands in (0.35, 0.45]. With a client
    // that never loads, it lands in (4.95, 5.05].
    void startWaitsForTheClientAtMostFiveSeconds_data() {
        QTest::addColumn<double>("loadedAfter");  // negative: never
        QTest::addColumn<double>("requestAt");
        QTest::newRow("already loaded") << 0.0 << 0.0;
        QTest::newRow("loads after 0.35 s") << 0.35 << 0.4;
        QTest::newRow("never loads") << -1.0 << 5.0;
    }

    void startWaitsForTheClientAtMostFiveSeconds() {
        QFETCH(double, loadedAfter);
        QFETCH(double, requestAt);
        Fixture f;
        // Only the "already loaded" row starts loaded. The negative row is never set to loaded.
        f.auth.setLoaded(loadedAfter == 0);
        auto loaded = loadedAfter > 0 ? f.desktop.clock.singleShot(loadedAfter, &f.auth,
                                                                   [&] { f.auth.setLoaded(true); })
                                      : nullptr;
        bool started = false;
        // The store and the flag are passed as parameters, not captures. A coroutine lambda's
        // captures live in the temporary lambda object, which dies while the coroutine is still
        // suspended. Parameters live in the coroutine frame.
        [](AccountStore& store, bool& done) -> QCoro::Task<> {
            co_await store.start();
            done = true;
        }(f.store, started);

        f.desktop.advance(std::max(0.0, requestAt - 0.05));
        QCOMPARE(f.service.requests().size(), requestAt == 0 ? 1 : 0);
        f.desktop.advance(0.1);
        QCOMPARE(f.service.requests().size(), 1);
        QVERIFY(started);
        // start() both waits for the client and loads the record.
        QCOMPARE(f.store.email(), QStringLiteral("ada@example.com"));
    }

    void signOutClearsLocallyEvenWhenTheClientFails_data() {
        QTest::addColumn<bool>("clientFails");
        QTest::newRow("client signs out") << false;
        QTest::newRow("offline") << true;
    }

    void signOutClearsLocallyEvenWhenTheClientFails() {
        QFETCH(bool, clientFails);
        Fixture f;
        f.refresh();
        // Both the client's sign-out and the network fail, yet the local sign-out must still
        // finish.
        if (clientFails) {
            f.auth.signOutError = TransportError::make(TransportError::notConnected);
            f.service.online = false;
        }
        f.store.signOut();
        // A zero advance runs whatever is due at the current virtual time.
        f.desktop.advance(0);
        QCOMPARE(f.auth.signOutCalls, 1);
        QVERIFY(!f.store.hasAccount());
        QCOMPARE(f.forgotten, 1);
    }

    void publishableKeyAndItsPackagingFault_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("logLines");
        QTest::newRow("present") << QVariant(QStringLiteral("pk_test_sim"))
                                 << QStringLiteral("pk_test_sim") << 0;
        // Missing, empty and non-text values each count as a packaging fault that is expected to
        // log one line.
        QTest::newRow("missing") << QVariant() << QString() << 1;
        QTest::newRow("empty") << QVariant(QString()) << QString() << 1;
        QTest::newRow("not text") << QVariant(42) << QString() << 1;
    }

    void publishableKeyAndItsPackagingFault() {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QFETCH(int, logLines);
        Fixture f;
        const QString key = QStringLiteral("VoxlinClerkPublishableKey");
        if (stored.isValid()) {
            f.desktop.bundle.values.insert(key, stored);
        } else {
            f.desktop.bundle.values.remove(key);
        }
        LogCounter log(QStringLiteral("VoxlinClerkPublishableKey"));
        QCOMPARE(f.store.clerkPublishableKey(), expected);
        // The second call, with logLines still 1, shows that the fault is logged once, not once
        // per call.
        QCOMPARE(f.store.clerkPublishableKey(), expected);
        QCOMPARE(LogCounter::count, logLines);
    }
};

QTEST_GUILESS_MAIN(AccountStoreTest)
#include "tst_accountstore.moc"
