/*
 * Checks how the settings sync keeps a machine's local store and a fake settings service in step,
 * on a simulated desktop whose clock moves only when a test advances it. Each test seeds the local
 * store and the service record, starts the sync, and advances virtual time. It then compares the
 * local values, the pending-name list and the requests the service recorded. Together the
 * expectations fix the sync's rules: a push 1.5 s after the last local change, a pull at launch,
 * every hour, on activation after a minute and 5 s after a wake, and a list merge only on a
 * machine that never synced. Machines built on one desktop share its clock and the one service, so
 * their requests interleave in a single timeline.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "FakeAuthSession.h"
#include "FakeSettingsService.h"
#include "platform/sim/SimDesktop.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/SettingsSync.h"
#include "service/UserDefaults.h"

namespace {

using Synced = Settings::Synced;

// One computer of the user: its own store, authentication client and sync, sharing the
// desktop's clock and the one service.
struct Machine {
    // Members are built in declaration order (paths, defaults, settings, auth, backend, sync), so
    // each reference handed to the backend and the sync points at a member already constructed.
    Machine(SimDesktop& desktop, FakeSettingsService& service, const QString& user)
        : auth(FakeAuthSession::user(user)),
          backend(service, auth, desktop.bundle, QStringLiteral("6.1.0")),
          sync(backend, settings, auth, desktop.clock, desktop.workspace) {}

    /// The names under "settingsSyncPending".
    QStringList pending() const {
        QStringList names;
        // Entries that are not JSON strings come back as empty QStrings from toString, so a
        // malformed list still yields one name per entry.
        for (const QJsonValue& name : defaults.object(SettingsKey::settingsSyncPending).toArray()) {
            names << name.toString();
        }
        return names;
    }
    // Lets a test mark names as pending before the sync starts, as if an earlier run had left
    // changes unsent.
    void setPending(const QStringList& names) {
        defaults.setValue(SettingsKey::settingsSyncPending, QJsonArray::fromStringList(names));
    }
    // std::nullopt means the store never recorded a synced user; the first-sync tests rely on that
    // to tell a fresh machine from one that synced before.
    std::optional<QString> syncedUser() const {
        return defaults.string(SettingsKey::settingsSyncedUser);
    }

    SimPaths paths;
    // The store's file lives under this machine's own config home, so a second UserDefaults on the
    // same path writes the same file, as the "other process" trigger does.
    UserDefaults defaults{paths.configHome()};
    Settings settings{defaults};
    // Tests sign the machine in and out by calling setUser on this session rather than on the
    // sync.
    FakeAuthSession auth;
    Backend backend;
    SettingsSync sync;
};

// One machine signed in as "ada" and the service.
struct Fixture {
    // Supplies the shared virtual clock, the workspace whose activation and wake signals trigger
    // pulls, and the bundle the backend reads.
    SimDesktop desktop;
    // The service measures its latency on the desktop clock, so answers arrive at predictable
    // virtual instants.
    FakeSettingsService service{desktop.clock};
    // Declared after desktop and service because the machine takes references to both while it is
    // built.
    Machine machine{desktop, service, QStringLiteral("ada")};

    /// The machine synced before and holds what the service holds, every field present,
    /// so a pull changes nothing and sends nothing.
    void inStep() { inStep(machine); }
    // Storing the current user's id as the synced user makes the next run a normal sync, not a
    // first sync, so no list merge happens; copying the snapshot last makes the service record
    // equal to the local state.
    void inStep(Machine& m) {
        m.defaults.setValue(SettingsKey::languageCode, QStringLiteral("en"));
        m.defaults.setValue(SettingsKey::settingsSyncedUser, m.auth.currentUser()->id);
        service.record = m.settings.synced();
    }
    /// Starts the sync, lets the launch run finish, and forgets its requests.
    void start() { start(machine); }
    // advance(0) runs only what is due at the current instant, which is the launch pull; clearing
    // the log afterwards makes later counts start from zero.
    void start(Machine& m) {
        m.sync.start();
        desktop.advance(0);
        service.clearRequests();
    }
    // Pulls are counted as GET requests on the settings path and pushes as POST requests on it.
    int pulls() const { return service.count("GET", QStringLiteral("settings")); }
    int pushes() const { return service.count("POST", QStringLiteral("settings")); }
};

// Builds an expected save body from pairs in order; with a duplicate key the later pair replaces
// the earlier one, as QJsonObject::insert does.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> members) {
    QJsonObject result;
    for (const auto& [key, value] : members) {
        result.insert(key, value);
    }
    return result;
}

}  // namespace

// Each slot builds its own Fixture, so no store, clock or service state carries from one test or
// data row to the next.
class SettingsSyncTest : public QObject {
    Q_OBJECT
private slots:
    // Without a pending name the launch GET brings the service's 0.5 and nothing is saved. With
    // holdDelay pending, the local 0.3 that inStep copied is pushed without any GET, and the
    // service ends up holding 0.3.
    void serviceValueWinsUnlessTheLocalChangeIsPending_data() {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QList<QJsonObject>>("saves");
        QTest::newRow("not pending") << false << 0.5 << QList<QJsonObject>{};
        QTest::newRow("pending") << true << 0.3 << QList<QJsonObject>{object({{"holdDelay", 0.3}})};
    }

    void serviceValueWinsUnlessTheLocalChangeIsPending() {
        QFETCH(bool, pending);
        QFETCH(double, expected);
        QFETCH(QList<QJsonObject>, saves);
        Fixture f;
        f.inStep();
        f.service.record.holdDelay = 0.5;
        if (pending) {
            f.machine.setPending({QStringLiteral("holdDelay")});
        }
        f.machine.sync.start();
        f.desktop.advance(10);  // long past any push the applied values could have caused

        QCOMPARE(f.machine.settings.holdDelay(), expected);
        QCOMPARE(f.service.record.holdDelay, std::optional<double>(expected));
        QCOMPARE(f.service.saves(), saves);
        QCOMPARE(f.pulls(), pending ? 0 : 1);
        // In both rows nothing is left pending once the run has finished.
        QCOMPARE(f.machine.pending(), QStringList());
    }

    // Changes at t=0 and t=0.5 put the push at 0.5 + 1.5 = 2.0. At 1.99 nothing has been sent; at
    // 2.01 one save carries both fields. The final minute shows that applying the answer starts no
    // further push or pull.
    void burstOfChangesIsPushedOnceAfterTheLast() {
        Fixture f;
        f.inStep();
        f.start();
        f.machine.defaults.setValue(SettingsKey::holdDelay, 0.6);
        f.desktop.advance(0.5);
        f.machine.defaults.setValue(SettingsKey::playSounds, false);
        QCOMPARE(f.machine.pending(), (QStringList{"holdDelay", "playSounds"}));
        f.desktop.advance(1.49);
        QCOMPARE(f.service.requests().size(), 0);
        f.desktop.advance(0.02);
        QCOMPARE(f.service.saves(),
                 QList<QJsonObject>{object({{"holdDelay", 0.6}, {"playSounds", false}})});
        QCOMPARE(f.machine.pending(), QStringList());
        f.desktop.advance(60);
        QCOMPARE(f.service.requests().size(), 1);
    }

    // The first save leaves at 1.5 and the second change at 1.7 makes the next push due at 3.2.
    // With latency 1.0 the answer arrives at 2.5, before that push; with latency 3.0 it arrives at
    // 4.5, after the push became due.
    void changeDuringASaveStaysLocalAndIsSentLater_data() {
        QTest::addColumn<double>("latency");
        QTest::newRow("answer before the next push") << 1.0;
        QTest::newRow("next push during the save") << 3.0;
    }

    void changeDuringASaveStaysLocalAndIsSentLater() {
        QFETCH(double, latency);
        Fixture f;
        f.inStep();
        f.start();
        f.service.latency = latency;
        f.machine.defaults.setValue(SettingsKey::holdDelay, 0.4);
        f.desktop.advance(1.7);  // the save left at 1.5
        f.machine.defaults.setValue(SettingsKey::holdDelay, 0.6);
        // With latency 1.0 this advances 0.81 to t=2.51; with 3.0 it advances 2.81 to t=4.51.
        // Either way the clock lands just past the first answer.
        f.desktop.advance(1.5 + latency + 0.01 - 1.7);  // just after the first answer

        // The answer to the first save still carries 0.4, yet the local 0.6 stands and holdDelay
        // stays pending, so the answer has not overwritten the newer change.
        QCOMPARE(f.machine.settings.holdDelay(), 0.6);
        QCOMPARE(f.machine.pending(), QStringList{"holdDelay"});
        f.desktop.advance(20);
        QCOMPARE(f.service.saves(),
                 (QList<QJsonObject>{object({{"holdDelay", 0.4}}), object({{"holdDelay", 0.6}})}));
        QCOMPARE(f.service.record.holdDelay, std::optional<double>(0.6));
        QCOMPARE(f.machine.settings.holdDelay(), 0.6);
        QCOMPARE(f.machine.pending(), QStringList());
    }

    // When the service drops disabledSites, every pull shows that field missing, so the machine
    // sends it again. When neither side has a language, the machine still posts once with an empty
    // object. Either way the test expects exactly one save per pull, never a loop.
    void settingTheServiceLacksIsSentOncePerPull_data() {
        QTest::addColumn<bool>("oldService");
        QTest::addColumn<QJsonObject>("save");
        QTest::newRow("service keeps no disabledSites")
            << true << object({{"disabledSites", QJsonArray{"example.com"}}});
        QTest::newRow("no language anywhere") << false << QJsonObject();
    }

    void settingTheServiceLacksIsSentOncePerPull() {
        QFETCH(bool, oldService);
        QFETCH(QJsonObject, save);
        Fixture f;
        f.inStep();
        if (oldService) {
            f.service.ignoredFields = {QStringLiteral("disabledSites")};
            // The store keeps disabledSites as a string; disabledSites() reads it back as the list
            // checked at the end.
            f.machine.defaults.setValue(SettingsKey::disabledSites, QStringLiteral("example.com"));
        } else {
            f.machine.defaults.remove(SettingsKey::languageCode);
            f.service.record.languageCode.reset();
        }
        f.machine.sync.start();
        f.desktop.advance(0);
        QCOMPARE(f.pulls(), 1);
        QCOMPARE(f.service.saves(), QList<QJsonObject>{save});
        QCOMPARE(f.machine.pending(), QStringList());

        f.desktop.advance(3600);  // the next pull repeats the exchange, once
        QCOMPARE(f.pulls(), 2);
        QCOMPARE(f.service.saves(), (QList<QJsonObject>{save, save}));
        // The local value survives even though the service never keeps it.
        QCOMPARE(f.machine.settings.disabledSites(),
                 oldService ? QStringList{"example.com"} : QStringList());
    }

    // On a machine that never synced, the service's entries come first, followed by local entries
    // it lacks, with case ignored. "Acme\nFoo" merged into {"foo","Bar"} gives
    // {"foo","Bar","Acme"}, and local apps {"org.a","org.b"} merged into {"org.b"} give
    // {"org.b","org.a"}, which is then saved. If another user synced here before, the service
    // lists replace the local ones and nothing is saved.
    void firstSyncMergesListsOnlyOnAMachineThatNeverSynced_data() {
        QTest::addColumn<std::optional<QString>>("syncedBefore");
        QTest::addColumn<QStringList>("vocabulary");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QList<QJsonObject>>("saves");
        QTest::newRow("never synced")
            << std::optional<QString>() << QStringList{"foo", "Bar", "Acme"}
            << QStringList{"org.b", "org.a"}
            << QList<QJsonObject>{object({{"vocabulary", QJsonArray{"foo", "Bar", "Acme"}},
                                          {"disabledApps", QJsonArray{"org.b", "org.a"}}})};
        QTest::newRow("another user synced")
            << std::optional<QString>(QStringLiteral("bob")) << QStringList{"foo", "Bar"}
            << QStringList{"org.b"} << QList<QJsonObject>{};
    }

    void firstSyncMergesListsOnlyOnAMachineThatNeverSynced() {
        QFETCH(std::optional<QString>, syncedBefore);
        QFETCH(QStringList, vocabulary);
        QFETCH(QStringList, apps);
        QFETCH(QList<QJsonObject>, saves);
        Fixture f;
        UserDefaults& local = f.machine.defaults;
        local.setValue(SettingsKey::keywords, QStringLiteral("Acme\nFoo"));
        local.setValue(SettingsKey::disabledApps, QStringLiteral("org.a\norg.b"));
        local.setValue(SettingsKey::holdDelay, 0.9);
        f.machine.setPending({QStringLiteral("holdDelay")});  // not pushed: replaced below
        if (syncedBefore) {
            local.setValue(SettingsKey::settingsSyncedUser, *syncedBefore);
        }
        f.service.record = Synced{0.5,
                                  QStringLiteral("de"),
                                  true,
                                  true,
                                  QStringLiteral("standard"),
                                  false,
                                  QStringList{"foo", "Bar"},
                                  QStringList{"org.b"},
                                  QStringList{}};
        f.machine.sync.start();
        f.desktop.advance(10);

        // The keywords string is split with Settings::vocabulary so it can be compared with the
        // expected list.
        QCOMPARE(Settings::vocabulary(*local.string(SettingsKey::keywords)), vocabulary);
        QCOMPARE(f.machine.settings.disabledApps(), apps);
        QCOMPARE(f.machine.settings.holdDelay(), 0.5);
        QCOMPARE(f.service.saves(), saves);
        QCOMPARE(f.service.record.vocabulary, std::optional<QStringList>(vocabulary));
        QCOMPARE(f.machine.pending(), QStringList());
        // Both rows end with the current user recorded, so the next run is a normal sync.
        QCOMPARE(f.machine.syncedUser(), std::optional<QString>(QStringLiteral("ada")));
    }

    void failedPushKeepsThePendingListForTheNextTrigger_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("offline") << true
                                 << QStringLiteral(
                                        "Voxlin: settings sync failed: The Internet "
                                        "connection appears to be offline.");
        QTest::newRow("service error")
            << false << QStringLiteral("Voxlin: settings sync failed: Service unavailable");
    }

    void failedPushKeepsThePendingListForTheNextTrigger() {
        QFETCH(bool, offline);
        QFETCH(QString, logLine);
        Fixture f;
        f.inStep();
        f.start();
        f.service.online = !offline;
        // The offline row keeps status 200, so its failure comes only from the missing connection;
        // the other row is online and gets a 503.
        f.service.settingsStatus = offline ? 200 : 503;
        f.machine.defaults.setValue(SettingsKey::cleanupModel, QStringLiteral("extended"));
        // QTest fails the test if this exact warning is not logged and hides it if it is.
        QTest::ignoreMessage(QtWarningMsg, logLine.toUtf8());
        // After the 1.5 s delay the single failed push is the only request, the name stays
        // pending, and the sync reports that it is no longer syncing.
        f.desktop.advance(1.5);
        QCOMPARE(f.service.requests().size(), 1);
        QCOMPARE(f.machine.pending(), QStringList{"cleanupModel"});
        QVERIFY(!f.machine.sync.isSyncing());

        f.service.online = true;
        f.service.settingsStatus = 200;
        f.machine.sync.sync();  // the network came back
        f.desktop.advance(0);
        QCOMPARE(f.service.record.cleanupModel, std::optional<QString>("extended"));
        QCOMPARE(f.machine.pending(), QStringList());
    }

    // The first attempt fails offline, so no synced user is recorded and the retry still merges as
    // a first sync: service {"Bar"} plus local "Acme" gives {"Bar","Acme"}.
    void failedFirstSyncIsRetriedAsAFirstSync() {
        Fixture f;
        f.machine.defaults.setValue(SettingsKey::keywords, QStringLiteral("Acme"));
        f.service.record.vocabulary = QStringList{"Bar"};
        f.service.online = false;
        QTest::ignoreMessage(QtWarningMsg,
                             "Voxlin: settings sync failed: The Internet "
                             "connection appears to be offline.");
        f.machine.sync.start();
        f.desktop.advance(0);
        QCOMPARE(f.machine.syncedUser(), std::nullopt);

        f.service.online = true;
        f.machine.sync.sync();
        f.desktop.advance(0);
        QCOMPARE(f.service.record.vocabulary,
                 std::optional<QStringList>(QStringList{"Bar", "Acme"}));
        QCOMPARE(f.machine.syncedUser(), std::optional<QString>(QStringLiteral("ada")));
    }

    // A change made while signed out is kept. If the same user signs back in, the 0.9 is pushed.
    // If another user signs in, the service's 0.3 from inStep replaces it and nothing is pushed.
    void signedOutChangesWaitForTheNextSignIn_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<double>("holdDelay");
        QTest::addColumn<int>("pushes");
        QTest::newRow("same user: pushed") << QStringLiteral("ada") << 0.9 << 1;
        QTest::newRow("another user: replaced") << QStringLiteral("bob") << 0.3 << 0;
    }

    void signedOutChangesWaitForTheNextSignIn() {
        QFETCH(QString, user);
        QFETCH(double, holdDelay);
        QFETCH(int, pushes);
        Fixture f;
        f.inStep();
        // Signing out before start means the launch run and the hourly pull send nothing during
        // the hour that follows.
        f.machine.auth.setUser(std::nullopt);
        f.machine.sync.start();
        f.machine.defaults.setValue(SettingsKey::holdDelay, 0.9);
        f.desktop.advance(3600);
        QCOMPARE(f.service.requests().size(), 0);
        QCOMPARE(f.machine.pending(), QStringList{"holdDelay"});
        QCOMPARE(f.machine.settings.holdDelay(), 0.9);

        f.machine.auth.setUser(FakeAuthSession::user(user));
        // Signing in is itself a trigger; the run completes at the current instant.
        f.desktop.advance(0);
        QCOMPARE(f.pushes(), pushes);
        QCOMPARE(f.machine.settings.holdDelay(), holdDelay);
        QCOMPARE(f.service.record.holdDelay, std::optional<double>(holdDelay));
        QCOMPARE(f.machine.pending(), QStringList());
    }

    // With the launch pull at t=0, activation pulls only after a minute has passed, a wake pulls 5
    // s later, the hourly pull comes at 3600 s, and sync() or a new user pulls at once. Signing
    // out, or announcing the same user again, does nothing. An edit by another process is pushed
    // after the usual 1.5 s.
    void triggers_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<double>("wait");
        QTest::addColumn<int>("pulls");
        QTest::addColumn<int>("pushes");
        QTest::newRow("activated after a minute") << "activate after 61 s" << 0.0 << 1 << 0;
        QTest::newRow("activated within a minute") << "activate after 30 s" << 0.0 << 0 << 0;
        QTest::newRow("wake, before 5 s") << "wake" << 4.9 << 0 << 0;
        QTest::newRow("wake, after 5 s") << "wake" << 5.1 << 1 << 0;
        QTest::newRow("hourly, before") << "none" << 3599.0 << 0 << 0;
        QTest::newRow("hourly") << "none" << 3600.0 << 1 << 0;
        QTest::newRow("network back") << "sync" << 0.0 << 1 << 0;
        QTest::newRow("another user") << "user bob" << 0.0 << 1 << 0;
        QTest::newRow("signed out") << "sign out" << 0.0 << 0 << 0;
        QTest::newRow("same user announced again") << "user ada" << 0.0 << 0 << 0;
        QTest::newRow("another process edits the store") << "other process" << 1.5 << 0 << 1;
    }

    void triggers() {
        QFETCH(QString, trigger);
        QFETCH(double, wait);
        QFETCH(int, pulls);
        QFETCH(int, pushes);
        Fixture f;
        f.inStep();
        f.start();
        SimWorkspace& workspace = f.desktop.workspace;
        if (trigger.startsWith(QStringLiteral("activate after "))) {
            // section(' ', 2, 2) takes the third space-separated word, so "activate after 61 s"
            // advances 61 s before activating.
            f.desktop.advance(trigger.section(QLatin1Char(' '), 2, 2).toDouble());
            workspace.activate(workspace.self);
        } else if (trigger == QStringLiteral("wake")) {
            emit workspace.didWake();
        } else if (trigger == QStringLiteral("sync")) {
            f.machine.sync.sync();
        } else if (trigger.startsWith(QStringLiteral("user "))) {
            f.machine.auth.setUser(FakeAuthSession::user(trigger.mid(5)));
            emit f.machine.auth.userChanged();  // clients may announce a user more than once
        } else if (trigger == QStringLiteral("sign out")) {
            f.machine.auth.setUser(std::nullopt);
        } else if (trigger == QStringLiteral("other process")) {
            // A second store on the same config path stands in for another process writing the
            // shared file.
            UserDefaults other(f.machine.paths.configHome());
            other.setValue(SettingsKey::keywords, QStringLiteral("Acme"));
            f.machine.defaults.reload();  // what the file watcher does on the event loop
        }
        f.desktop.advance(wait);
        QCOMPARE(f.pulls(), pulls);
        QCOMPARE(f.pushes(), pushes);
    }

    void twoMachinesEditingAtOnceConvergeWithoutALoop() {
        SimDesktop desktop;
        FakeSettingsService service{desktop.clock};
        Machine a{desktop, service, QStringLiteral("ada")};
        Machine b{desktop, service, QStringLiteral("ada")};
        for (Machine* m : {&a, &b}) {
            m->defaults.setValue(SettingsKey::languageCode, QStringLiteral("en"));
            m->defaults.setValue(SettingsKey::settingsSyncedUser, QStringLiteral("ada"));
            m->sync.start();
        }
        // The record is set after both starts but before advance(0), so both launch pulls find it
        // equal to their own state and send nothing.
        service.record = a.settings.synced();
        desktop.advance(0);
        service.clearRequests();
        // With half a second of latency, the two pushes and their answers overlap in time.
        service.latency = 0.5;

        a.defaults.setValue(SettingsKey::holdDelay, 0.7);
        b.defaults.setValue(SettingsKey::keywords, QStringLiteral("Acme"));
        b.defaults.setValue(SettingsKey::playSounds, false);
        desktop.advance(3601);  // the pushes, then each machine's hourly pull and its answer

        Synced expected = service.record;
        QCOMPARE(expected.holdDelay, std::optional<double>(0.7));
        QCOMPARE(expected.vocabulary, std::optional<QStringList>(QStringList{"Acme"}));
        QCOMPARE(expected.playSounds, std::optional<bool>(false));
        QCOMPARE(a.settings.synced(), expected);
        QCOMPARE(b.settings.synced(), expected);
        // One push from each machine and no echo: applying the other machine's values does not
        // cause another push.
        QCOMPARE(service.count("POST", QStringLiteral("settings")), 2);
        QCOMPARE(service.count("GET", QStringLiteral("settings")), 2);
        QCOMPARE(a.pending() + b.pending(), QStringList());

        desktop.advance(3600);  // quiet: one pull each, nothing to send
        QCOMPARE(service.count("POST", QStringLiteral("settings")), 2);
        // The hour after convergence adds exactly one pull per machine and no push.
        QCOMPARE(service.count("GET", QStringLiteral("settings")), 4);
    }

    // The sync is destroyed while its launch GET is out (latency 1 s) and after a local change.
    // Advancing past the answer and past the push delay must give one pull and no push.
    void syncGoneDuringARequestIsHarmless() {
        Fixture f;
        f.inStep();
        f.service.latency = 1;
        auto sync =
            std::make_unique<SettingsSync>(f.machine.backend, f.machine.settings, f.machine.auth,
                                           f.desktop.clock, f.desktop.workspace);
        sync->start();
        f.machine.defaults.setValue(SettingsKey::holdDelay, 0.2);
        sync.reset();
        f.desktop.advance(5);
        QCOMPARE(f.pulls(), 1);
        QCOMPARE(f.pushes(), 0);
    }
};

// Runs the slots with a QCoreApplication and no GUI; the moc include supplies the Q_OBJECT code
// for a class defined in this source file.
QTEST_GUILESS_MAIN(SettingsSyncTest)
#include "tst_settingssync.moc"
