// What the service keeps: across a restart, under concurrent saves, within its bounds.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "AppSide.h"
#include "ServerFixture.h"
#include "api/HealthCheck.h"
#include "auth/TaskWait.h"
#include "storage/Database.h"
#include "storage/EventStore.h"
#include "storage/Migrations.h"
#include "storage/SettingsStore.h"
#include "storage/SqlTransaction.h"
#include "storage/StorageFailure.h"

#include <sqlite3.h>

namespace {

const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("correct horse");

// Builds `count` events with ids event-`from` up to event-`from+count-1` and an "at" that rises
// with the id; for example, eventsNumbered(4, 4) gives event-4 to event-7, so two calls can
// continue one numbering.
QJsonArray eventsNumbered(int from, int count) {
    QJsonArray events;
    for (int i = from; i < from + count; ++i) {
        events.append(QJsonObject{{"id", QStringLiteral("event-%1").arg(i)},
                                  {"name", "dictation blocked"},
                                  {"at", 1.7e12 + i},
                                  {"properties", QJsonObject()}});
    }
    return events;
}

// Leaves this thread's connection open but failing every statement, as one to a database
// server that restarted does: PostgreSQL ends its server process, SQLite interrupts it.
void breakConnection(Database& database, const QString& url) {
    // The SQLite branch never reads `url`, so callers on SQLite may pass an empty one.
    QSqlDatabase db = database.connection();
    if (database.dialect() == Database::Dialect::sqlite) {
        // The QSQLITE driver handle holds a sqlite3*. A progress handler that runs every
        // instruction and returns nonzero makes SQLite interrupt each statement on this
        // connection, while the connection itself stays open.
        sqlite3_progress_handler(
            *static_cast<sqlite3* const*>(db.driver()->handle().data()), 1, [](void*) { return 1; },
            nullptr);
        return;
    }
    // On PostgreSQL, ask the test's own connection for its backend pid. A second connection then
    // ends that backend, so the first connection's next statement fails.
    QSqlQuery pid = database.exec(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(pid.next());
    const QUrl parsed(url);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "terminator");
        other.setHostName(parsed.host());
        // Falls back to 5432 when the URL has no port. The database name is the URL path without
        // its leading slash.
        other.setPort(parsed.port(5432));
        other.setUserName(parsed.userName());
        other.setPassword(parsed.password());
        other.setDatabaseName(parsed.path().mid(1));
        QVERIFY(other.open());
        QSqlQuery terminate(other);
        terminate.prepare(QStringLiteral("SELECT pg_terminate_backend(?)"));
        terminate.addBindValue(pid.value(0));
        QVERIFY(terminate.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("terminator"));
}

// The ids of the events kept for the user, oldest first.
QStringList keptEvents(Database& database, const QString& userId) {
    // seq follows insertion, so the list shows which events survived trimming, oldest first.
    QSqlQuery kept = database.exec(
        QStringLiteral("SELECT event_id FROM events WHERE user_id = ? ORDER BY seq"), {userId});
    QStringList ids;
    while (kept.next()) {
        ids << kept.value(0).toString();
    }
    return ids;
}

// The user's event count and bytes as the service keeps them, and as counted from the rows.
QPair<qint64, qint64> keptTotals(Database& database, const QString& userId) {
    QSqlQuery kept = database.exec(
        QStringLiteral("SELECT events, bytes FROM event_totals WHERE user_id = ?"), {userId});
    // A missing event_totals row gives (-1, -1), so it never compares equal to real totals, not
    // even to (0, 0).
    return kept.next() ? qMakePair(kept.value(0).toLongLong(), kept.value(1).toLongLong())
                       : qMakePair(qint64(-1), qint64(-1));
}

QPair<qint64, qint64> countedTotals(Database& database, const QString& userId) {
    // Recomputes the totals from the rows themselves. Weight is the sum of the lengths of the id,
    // name and properties, and COALESCE makes it 0 for a user with no rows. For example,
    // "small-0000" (10) plus "dictation blocked" (17) plus {"f":"x"} (9, as compact JSON) gives
    // 36.
    QSqlQuery counted = database.exec(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(LENGTH(event_id) + LENGTH(name) + "
                       "LENGTH(properties)), 0) FROM events WHERE user_id = ?"),
        {userId});
    return counted.next() ? qMakePair(counted.value(0).toLongLong(), counted.value(1).toLongLong())
                          : qMakePair(qint64(-1), qint64(-1));
}

// Sends every item at once, each on a connection of its own as far as the client allows;
// every one must succeed.
template <typename Item, typename Send>
void sendAllAtOnce(const QList<Item>& items, Send send) {
    // The counters are passed to the coroutine as reference parameters rather than captured. A
    // lambda coroutine's captures die with the temporary closure, but its parameters live in the
    // coroutine frame.
    int finished = 0;
    int failed = 0;
    for (const Item& item : items) {
        // Each coroutine runs until it first suspends, so every request is in flight before any
        // completion is awaited.
        [](auto task, int& finished, int& failed) -> QCoro::Task<> {
            const auto sent = co_await std::move(task);
            failed += sent ? 0 : 1;
            ++finished;
        }(send(item), finished, failed);
    }
    // QTRY_COMPARE_WITH_TIMEOUT spins the event loop, which lets the coroutines resume. It waits
    // up to 30 s for all of them to finish.
    QTRY_COMPARE_WITH_TIMEOUT(finished, int(items.size()), 30000);
    QCOMPARE(failed, 0);
}

// Batches of `size` events of one weight, each sharing half its ids with the batch before.
QList<QJsonArray> overlappingBatches(const QString& prefix, int batches, int size, int filler) {
    // Batch b covers ids b*size/2 up to b*size/2+size-1. With size 10, batch 0 is 0–9, batch 1 is
    // 5–14, and batch 11 is 55–64, so 65 distinct ids appear and concurrent batches carry the same
    // ids at once.
    QList<QJsonArray> list;
    for (int b = 0; b < batches; ++b) {
        QJsonArray events;
        for (int i = b * size / 2; i < b * size / 2 + size; ++i) {
            // Zero-padding to four digits gives every id the same length, so all events in a list
            // weigh the same: 36 with filler 1, and 435 with filler 400.
            events.append(
                QJsonObject{{"id", prefix + QStringLiteral("%1").arg(i, 4, 10, QChar('0'))},
                            {"name", "dictation blocked"},
                            {"at", 1.7e12 + i},
                            {"properties", QJsonObject{{"f", QString(filler, 'x')}}}});
        }
        list << events;
    }
    return list;
}

int settingsRows(Database& database) {
    QSqlQuery query = database.exec(QStringLiteral("SELECT COUNT(*) FROM settings"));
    // -1 when the query yields no row.
    return query.next() ? query.value(0).toInt() : -1;
}

}  // namespace

// Every slot builds its own ServerFixture, and a few use a config lambda to shrink a limit so that
// trimming shows with a handful of events.
class TstServerStorage : public QObject {
    Q_OBJECT

private slots:
    void everythingSurvivesARestart();
    void concurrentSavesOfDifferentFieldsAllLand();
    void eventsAreBoundedPerUser();
    void eventsAreBoundedInBytesPerUser();
    void eventTotalsStayExactUnderConcurrentBatches();
    void eventTotalsAreCountedFromEventsStoredBefore();
    void aSqliteDatabaseIsPrivate();
    void aBrokenConnectionIsOpenedAnew();
    void healthzTellsWhetherStorageAnswers();
};

void TstServerStorage::everythingSurvivesARestart() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    SettingsSynced saved;
    saved.holdDelay = 0.6;
    saved.vocabulary = QStringList{QStringLiteral("Voxlin")};
    QVERIFY(awaitTask(app.backend->save(saved)));
    QVERIFY(awaitTask(app.backend->report(eventsNumbered(0, 4))));
    // The token and user id are taken before the restart, so they can be compared against what the
    // restarted service accepts.
    const QString token = app.sessionToken();
    const QString userId = app.auth.currentUser()->id;

    service.restart();

    // The signing key is the same: the token minted before still works.
    const HttpResponse read =
        app.send("GET", "/settings", {}, false, {{"Authorization", "Bearer " + token.toLatin1()}});
    QCOMPARE(read.status, 200);
    QCOMPARE(*SettingsSynced::fromJson(read.body), saved);
    // The EventStore is built here only to count rows. Its limits are set high so they play no
    // part.
    EventStore events(*service.server().database(), service.clock, 100, qint64(1) << 30);
    QCOMPARE(events.count(userId), 4);
    // So are the account and the client.
    QVERIFY(awaitTask(app.backend->account()));
    AppSide other(service.server().publishableKey(), service.baseUrl());
    QVERIFY(other.signIn(email, password));
    QCOMPARE(other.auth.currentUser()->id, userId);

    // schema_migrations is compared by row count against Migrations::latest(), which assumes one
    // row per applied version.
    QSqlQuery versions =
        service.server().database()->exec(QStringLiteral("SELECT COUNT(*) FROM schema_migrations"));
    QVERIFY(versions.next());
    QCOMPARE(versions.value(0).toInt(), Migrations::latest());

    const QString data = service.config.dataDir;
    // 0x0077 masks every group and other bit of QFileDevice::Permissions, so the data directory
    // must be owner-only.
    QCOMPARE(QFileInfo(data).permissions() & 0x0077, QFileDevice::Permissions());
    QStringList secrets{QStringLiteral("identity-key.pem"), QStringLiteral("hash.key")};
    // The SQLite file lives in the data directory only when no database URL is configured.
    if (service.config.databaseUrl.isEmpty()) {
        secrets << QStringLiteral("voxlin-server.db");
    }
    for (const QString& name : secrets) {
        const QFileInfo file(data + QLatin1Char('/') + name);
        QVERIFY2(file.exists(), qPrintable(name));
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                       QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }
}

void TstServerStorage::concurrentSavesOfDifferentFieldsAllLand() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    // Each record changes one field from its default, so no two saves touch the same field.
    QList<SettingsSynced> records(9);
    records[0].holdDelay = 0.5;
    records[1].languageCode = QStringLiteral("de");
    records[2].playSounds = false;
    records[3].cleanupEnabled = false;
    records[4].cleanupModel = QStringLiteral("extended");
    records[5].shiftTogglesPromptMode = true;
    records[6].vocabulary = QStringList{QStringLiteral("Acme")};
    records[7].disabledApps = QStringList{QStringLiteral("org.example.App")};
    records[8].disabledSites = QStringList{QStringLiteral("example.com")};
    sendAllAtOnce(records, [&](const SettingsSynced& record) { return app.backend->save(record); });
    // QTest macros inside sendAllAtOnce return only from the helper, so the test checks for
    // failure itself before going on.
    if (QTest::currentTestFailed()) {
        return;
    }

    SettingsSynced all;
    // The expected record is built by applying each key of each record's JSON, record by record,
    // to the fields gathered so far. fromJson turns the result back into a record for the
    // comparison.
    for (const SettingsSynced& record : records) {
        for (const QString& key : record.toJson().keys()) {
            QJsonObject merged = all.toJson();
            merged.insert(key, record.toJson().value(key));
            all = *SettingsSynced::fromJson(merged);
        }
    }
    const auto held = awaitTask(app.backend->settings());
    QVERIFY(held);
    QCOMPARE(*held, all);
}

void TstServerStorage::eventsAreBoundedPerUser() {
    ServerFixture service([](ServerConfig& config) { config.maxEventsPerUser = 5; });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    // Eight events in two batches against a limit of 5: the three oldest, event-0 to event-2, are
    // dropped.
    QVERIFY(awaitTask(app.backend->report(eventsNumbered(0, 4))));
    QVERIFY(awaitTask(app.backend->report(eventsNumbered(4, 4))));

    QCOMPARE(keptEvents(*service.server().database(), app.auth.currentUser()->id),
             QStringList({"event-3", "event-4", "event-5", "event-6", "event-7"}));
}

void TstServerStorage::eventsAreBoundedInBytesPerUser() {
    // About 1,100 bytes an event: two fit in 3,000, the oldest go.
    ServerFixture service([](ServerConfig& config) { config.maxEventBytesPerUser = 3000; });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    QJsonArray events = eventsNumbered(0, 5);
    // Each event's properties are replaced with a 1,000-character note, which makes it heavy
    // enough for the byte limit to act first.
    for (qsizetype i = 0; i < events.size(); ++i) {
        QJsonObject event = events[i].toObject();
        event.insert("properties", QJsonObject{{"note", QString(1000, QLatin1Char('x'))}});
        events[i] = event;
    }
    QVERIFY(awaitTask(app.backend->report(events)));

    QCOMPARE(keptEvents(*service.server().database(), app.auth.currentUser()->id),
             QStringList({"event-3", "event-4"}));
}

void TstServerStorage::eventTotalsStayExactUnderConcurrentBatches() {
    ServerFixture service([](ServerConfig& config) {
        config.maxEventsPerUser = 30;
        config.maxEventBytesPerUser = 3000;
    });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    Database& database = *service.server().database();
    const QString userId = app.auth.currentUser()->id;
    // Wraps report so sendAllAtOnce can start one task per batch.
    const auto report = [&](const QJsonArray& batch) {
        return app.backend->report(batch);
    };

    // Small events (36 bytes): the count limit trims.
    sendAllAtOnce(overlappingBatches(QStringLiteral("small-"), 12, 10, 1), report);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Equality with countedTotals shows the kept totals have not drifted from the rows, even with
    // overlapping batches saved concurrently.
    QCOMPARE(keptTotals(database, userId), countedTotals(database, userId));
    // 30 events of 36 bytes make 1,080 bytes, under 3,000, so only the count limit trims.
    QCOMPARE(keptTotals(database, userId), qMakePair(qint64(30), qint64(30 * 36)));

    // Large events (435 bytes): the byte limit trims, to six of them.
    sendAllAtOnce(overlappingBatches(QStringLiteral("large-"), 12, 6, 400), report);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(keptTotals(database, userId), countedTotals(database, userId));
    // 3000 / 435 is about 6.9, so the byte limit keeps six, well under the count limit of 30.
    QCOMPARE(keptTotals(database, userId), qMakePair(qint64(6), qint64(6 * 435)));
}

void TstServerStorage::eventTotalsAreCountedFromEventsStoredBefore() {
    ServerFixture service;
    Database& database = *service.server().database();
    // Back to the schema before the totals (version 5), with events stored then.
    database.exec(QStringLiteral("DROP INDEX events_by_user"));
    database.exec(QStringLiteral("DROP TABLE event_totals"));
    // With version 5 gone from schema_migrations, Migrations::apply below runs it again over
    // events already stored.
    database.exec(QStringLiteral("DELETE FROM schema_migrations WHERE version = ?"), {5});
    // user_a gets three events and user_b one. Each row's properties differ in length and the name
    // is non-ASCII, so the migrated byte totals must agree with LENGTH as counted from the rows.
    const QStringList users{QStringLiteral("user_a"), QStringLiteral("user_b"),
                            QStringLiteral("user_a"), QStringLiteral("user_a")};
    for (qsizetype i = 0; i < users.size(); ++i) {
        database.exec(QStringLiteral("INSERT INTO events (user_id, event_id, name, at, "
                                     "properties, received_at) VALUES (?, ?, ?, 0, ?, 0)"),
                      {users[i], QStringLiteral("event-%1").arg(i), QStringLiteral("é"),
                       QStringLiteral(R"({"n":%1})").arg(QString(int(i), 'x'))});
    }

    Migrations::apply(database, service.clock);

    QCOMPARE(keptTotals(database, QStringLiteral("user_a")),
             countedTotals(database, QStringLiteral("user_a")));
    QCOMPARE(keptTotals(database, QStringLiteral("user_a")).first, qint64(3));
    QCOMPARE(keptTotals(database, QStringLiteral("user_b")),
             countedTotals(database, QStringLiteral("user_b")));
    // Further batches count on from there.
    EventStore events(database, service.clock, 100, qint64(1) << 30);
    // One more event for user_b must bring its count from the migrated 1 to 2, with the bytes
    // still matching the rows.
    events.store(QStringLiteral("user_b"),
                 {{QStringLiteral("event-9"), QStringLiteral("n"), 0, QStringLiteral("{}")}});
    QCOMPARE(keptTotals(database, QStringLiteral("user_b")),
             countedTotals(database, QStringLiteral("user_b")));
    QCOMPARE(keptTotals(database, QStringLiteral("user_b")).first, qint64(2));
}

void TstServerStorage::aSqliteDatabaseIsPrivate() {
    if (qEnvironmentVariableIsSet("VOXLIN_TEST_POSTGRES")) {
        QSKIP("a SQLite file only");
    }
    QTemporaryDir elsewhere;
    // The database file sits outside the data directory, so its own permissions are checked rather
    // than inherited from a private directory.
    const QString path = elsewhere.filePath(QStringLiteral("accounts.db"));
    ServerFixture service(
        [&](ServerConfig& config) { config.databaseUrl = QStringLiteral("sqlite://") + path; });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    // The checks cover the main file and the -wal and -shm files SQLite keeps beside it.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QVERIFY2(QFileInfo::exists(path + suffix), qPrintable(path + suffix));
        QCOMPARE(QFile::permissions(path + suffix) & others, QFileDevice::Permissions());
    }
}

void TstServerStorage::aBrokenConnectionIsOpenedAnew() {
    ServerFixture service;
    Database& database = *service.server().database();
    const QString url = service.config.databaseUrl;
    const QString insert =
        QStringLiteral("INSERT INTO settings (user_id, updated_at) VALUES (?, 0)");

    // A read, and a transaction whose start fails, run again on a new connection.
    breakConnection(database, url);
    // The read fails on the broken connection and runs again on a new one, so it returns 0 rather
    // than throwing.
    QCOMPARE(settingsRows(database), 0);
    breakConnection(database, url);
    {
        // The transaction's start fails on the broken connection and is retried, so user_1 is
        // committed.
        SqlTransaction transaction(database);
        database.exec(insert, {QStringLiteral("user_1")});
        transaction.commit();
    }
    QCOMPARE(settingsRows(database), 1);

    // A change on its own runs in a transaction of its own on PostgreSQL, whose start runs
    // again. Where it cannot (SQLite never drops a connection, but the test breaks it), it
    // might have been applied: it fails, and the next statement gets a new connection.
    breakConnection(database, url);
    const bool postgres = database.dialect() == Database::Dialect::postgres;
    if (postgres) {
        database.exec(insert, {QStringLiteral("user_2")});
    } else {
        QVERIFY_THROWS_EXCEPTION(StorageFailure, database.exec(insert, {QStringLiteral("user_2")}));
    }
    const int kept = postgres ? 2 : 1;
    // user_2 lands only on PostgreSQL; on SQLite the failed statement leaves just user_1.
    QCOMPARE(settingsRows(database), kept);

    // Inside a transaction nothing is run again: what came before is lost with it.
    {
        SqlTransaction transaction(database);
        database.exec(insert, {QStringLiteral("user_3")});
        breakConnection(database, url);
        // The broken connection fails inside the transaction and nothing retries it. Leaving the
        // scope without commit loses user_3 too.
        QVERIFY_THROWS_EXCEPTION(StorageFailure, database.exec(insert, {QStringLiteral("user_4")}));
    }
    QCOMPARE(settingsRows(database), kept);

    // Through the service: no request is refused for a connection broken earlier.
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    // Enrolment and a settings read must succeed even though the fixture's connection was broken
    // and replaced above.
    QCOMPARE(app.send("GET", "/settings").status, 200);
}

void TstServerStorage::healthzTellsWhetherStorageAnswers() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    const HttpResponse healthy = app.send("GET", "/healthz", {}, false);
    QCOMPARE(healthy.status, 200);
    QCOMPARE(healthy.body, QByteArray(R"({"storage":"ok"})"));
    // Only GET is answered; POST gets 405.
    QCOMPARE(app.send("POST", "/healthz", "{}", false).status, 405);

    // A database that cannot be reached, on a connection broken first: 503, naming nothing.
    QTemporaryDir elsewhere;
    QString message;
    // The database is opened at a nested path so that the whole directory can be removed
    // afterwards, which leaves no file for a new connection to reach.
    const auto lost =
        Database::open(QStringLiteral("sqlite://") + elsewhere.filePath("gone/db"), {}, message);
    QVERIFY2(lost, qPrintable(message));
    breakConnection(*lost, {});
    QVERIFY(QDir(elsewhere.filePath("gone")).removeRecursively());
    ApiRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/healthz");
    // HealthCheck::answer is called directly on the lost database, without a running server. The
    // body reports only "unavailable", with no error text.
    const ApiResponse answer = HealthCheck::answer(request, *lost);
    QCOMPARE(answer.status, 503);
    QCOMPARE(answer.body, QByteArray(R"({"storage":"unavailable"})"));
}

QTEST_GUILESS_MAIN(TstServerStorage)
#include "tst_serverstorage.moc"
