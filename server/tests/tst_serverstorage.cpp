// What the service keeps: across a restart, under concurrent saves, within its bounds.
#include <QFileInfo>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTest>

#include "AppSide.h"
#include "ServerFixture.h"
#include "auth/TaskWait.h"
#include "storage/Database.h"
#include "storage/EventStore.h"
#include "storage/Migrations.h"
#include "storage/SettingsStore.h"

namespace {

const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("correct horse");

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

}  // namespace

class TstServerStorage : public QObject {
    Q_OBJECT

private slots:
    void everythingSurvivesARestart();
    void concurrentSavesOfDifferentFieldsAllLand();
    void eventsAreBoundedPerUser();
    void aSqliteDatabaseIsPrivate();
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
    const QString token = app.sessionToken();
    const QString userId = app.auth.currentUser()->id;

    service.restart();

    // The signing key is the same: the token minted before still works.
    const HttpResponse read =
        app.send("GET", "/settings", {}, false, {{"Authorization", "Bearer " + token.toLatin1()}});
    QCOMPARE(read.status, 200);
    QCOMPARE(*SettingsSynced::fromJson(read.body), saved);
    EventStore events(*service.server().database(), service.clock, 100);
    QCOMPARE(events.count(userId), 4);
    // So are the account and the client.
    QVERIFY(awaitTask(app.backend->account()));
    AppSide other(service.server().publishableKey(), service.baseUrl());
    QVERIFY(other.signIn(email, password));
    QCOMPARE(other.auth.currentUser()->id, userId);

    QSqlQuery versions =
        service.server().database()->exec(QStringLiteral("SELECT COUNT(*) FROM schema_migrations"));
    QVERIFY(versions.next());
    QCOMPARE(versions.value(0).toInt(), Migrations::latest());

    const QString data = service.config.dataDir;
    QCOMPARE(QFileInfo(data).permissions() & 0x0077, QFileDevice::Permissions());
    QStringList secrets{QStringLiteral("identity-key.pem"), QStringLiteral("hash.key")};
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
    int finished = 0;
    int failed = 0;
    for (const SettingsSynced& record : records) {
        [](Backend& backend, SettingsSynced record, int& finished, int& failed) -> QCoro::Task<> {
            const auto saved = co_await backend.save(record);
            failed += saved ? 0 : 1;
            ++finished;
        }(*app.backend, record, finished, failed);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished, int(records.size()), 30000);
    QCOMPARE(failed, 0);

    SettingsSynced all;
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
    QVERIFY(awaitTask(app.backend->report(eventsNumbered(0, 4))));
    QVERIFY(awaitTask(app.backend->report(eventsNumbered(4, 4))));

    QSqlQuery kept = service.server().database()->exec(
        QStringLiteral("SELECT event_id FROM events WHERE user_id = ? ORDER BY seq"),
        {app.auth.currentUser()->id});
    QStringList ids;
    while (kept.next()) {
        ids << kept.value(0).toString();
    }
    QCOMPARE(ids, QStringList({"event-3", "event-4", "event-5", "event-6", "event-7"}));
}

void TstServerStorage::aSqliteDatabaseIsPrivate() {
    if (qEnvironmentVariableIsSet("VOXLIN_TEST_POSTGRES")) {
        QSKIP("a SQLite file only");
    }
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("accounts.db"));
    ServerFixture service(
        [&](ServerConfig& config) { config.databaseUrl = QStringLiteral("sqlite://") + path; });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QVERIFY2(QFileInfo::exists(path + suffix), qPrintable(path + suffix));
        QCOMPARE(QFile::permissions(path + suffix) & others, QFileDevice::Permissions());
    }
}

QTEST_GUILESS_MAIN(TstServerStorage)
#include "tst_serverstorage.moc"
