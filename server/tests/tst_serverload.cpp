// The service under hostile load and faults, on loopback. While normal clients sign in,
// transcribe, save settings and report events: 300 idle connections, a slow-loris client,
// heads split byte by byte, a chunked body over the limit and a flood of sign-ins behind the
// proxy. Then, in the middle of traffic, a database restart (PostgreSQL) and a full disk
// (SQLite). Every refusal is a clear answer and nothing acknowledged is lost.
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include "AppSide.h"
#include "RawClient.h"
#include "ServerFixture.h"
#include "SmallFileSystem.h"
#include "TestWav.h"
#include "auth/AuthError.h"
#include "auth/FapiReply.h"
#include "auth/TaskWait.h"
#include "storage/Database.h"

namespace {

const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("correct horse");
const QList<QPair<QByteArray, QByteArray>> jsonHeaders{{"Content-Type", "application/json"}};

struct Client {
    QtHttpTransport transport;
    std::unique_ptr<Backend> backend;
};

struct Tally {
    int finished = 0;
    QStringList failures;
};

template <typename T>
QCoro::Task<> counted(QString kind, QCoro::Task<Result<T>> task, Tally& tally) {
    const Result<T> result = co_await task;
    if (!result) {
        tally.failures << kind + QStringLiteral(": ") + result.error().description;
    }
    ++tally.finished;
}

QByteArray uploadHead(const QString& token, const QByteArray& framing) {
    return "POST /transcribe HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           token.toLatin1() + "\r\nContent-Type: audio/wav\r\n" + framing + "\r\n\r\n";
}

// Sends the bytes one at a time, letting the service read between them; what came back.
QByteArray sendByteByByte(quint16 port, const QByteArray& bytes) {
    RawClient client(port);
    client.socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (qsizetype at = 0; at < bytes.size() && client.isConnected(); ++at) {
        client.send(bytes.mid(at, 1));
        QCoreApplication::processEvents();
    }
    return client.waitFor("}");
}

// What the service acknowledged: the settings it answered last and every event it took.
struct Ledger {
    QByteArray settings;
    QStringList events;
    QStringList refusals;
};

// One settings save and one event batch, numbered; each must be taken (200) or refused with
// a JSON error of a 5xx status. The statuses.
QPair<int, int> writeBoth(AppSide& app, int number, Ledger& ledger) {
    const QByteArray settings =
        QJsonDocument(
            QJsonObject{{"vocabulary", QJsonArray{QStringLiteral("word %1").arg(number)}}})
            .toJson(QJsonDocument::Compact);
    const HttpResponse saved = app.send("POST", "/settings", settings, true, jsonHeaders);
    QJsonArray events;
    for (int i = 0; i < 4; ++i) {
        events.append(QJsonObject{{"id", QStringLiteral("event-%1-%2").arg(number).arg(i)},
                                  {"name", "dictation blocked"},
                                  {"at", 1.7e12 + number},
                                  {"properties", QJsonObject{{"filler", QString(400, 'x')}}}});
    }
    const HttpResponse reported =
        app.send("POST", "/events",
                 QJsonDocument(QJsonObject{{"events", events}}).toJson(QJsonDocument::Compact),
                 true, jsonHeaders);
    for (const HttpResponse* answer : {&saved, &reported}) {
        const bool clear =
            answer->status >= 500 && QJsonDocument::fromJson(answer->body)["error"].isString();
        if (answer->status != 200 && !clear) {
            ledger.refusals
                << QStringLiteral("%1 %2").arg(answer->status).arg(QString::fromUtf8(answer->body));
        }
    }
    if (saved.status == 200) {
        ledger.settings = saved.body;
    }
    if (reported.status == 200) {
        for (const QJsonValue& event : events) {
            ledger.events << event["id"].toString();
        }
    }
    return {saved.status, reported.status};
}

// Every acknowledged event is kept, and the settings are the last ones acknowledged.
void checkNothingLost(ServerFixture& service, AppSide& app, const Ledger& ledger) {
    QVERIFY2(ledger.refusals.isEmpty(), qPrintable(ledger.refusals.join('\n')));
    const HttpResponse read = app.send("GET", "/settings");
    QCOMPARE(read.status, 200);
    QCOMPARE(read.body, ledger.settings);
    QSqlQuery kept = service.server().database()->exec(
        QStringLiteral("SELECT event_id FROM events WHERE user_id = ?"),
        {app.auth.currentUser()->id});
    QSet<QString> ids;
    while (kept.next()) {
        ids.insert(kept.value(0).toString());
    }
    for (const QString& id : ledger.events) {
        QVERIFY2(ids.contains(id), qPrintable(id + QStringLiteral(" was acknowledged, not kept")));
    }
}

}  // namespace

class TstServerLoad : public QObject {
    Q_OBJECT

private slots:
    void holdsUnderHostileClientsWhileOthersWork();
    void aDatabaseRestartInTheMiddleOfTraffic();
    void aFullDiskRefusesWritesAndLosesNothing();
};

void TstServerLoad::holdsUnderHostileClientsWhileOthersWork() {
    constexpr qint64 audioLimit = 256 * 1024;
    constexpr int signInRate = 8;
    constexpr int floodSize = 1000;
    ServerFixture service([](ServerConfig& config) {
        config.engineQueue = 64;
        config.maxAudioBytes = audioLimit;
        config.signInCreationsPer10s = signInRate;
        config.trustedProxies = {QHostAddress::LocalHost};
        // Time enough for a head sent byte by byte on a busy machine; the slow-loris client
        // meets it on the test's clock.
        config.headTimeoutSeconds = 60;
    });
    const quint16 port = service.server().port();

    // More connections that say nothing than the service takes.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<RawClient>(port));
    }
    QTRY_COMPARE_WITH_TIMEOUT(service.server().openConnections(), service.config.maxConnections,
                              10000);
    // A slow-loris client: its head never ends.
    RawClient loris(port);
    loris.send("GET /settings HTTP/1.1\r\nHost: 127.0.0.1\r\n");

    // Normal users still sign up and in.
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    AppSide other(service.server().publishableKey(), service.baseUrl());
    QVERIFY(other.enrol(QStringLiteral("bob@example.com"), password));
    const QString recording = service.dir.filePath(QStringLiteral("speech.wav"));
    {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TestWav::speech(1));
    }

    // Work from several clients at once, as the application sends it.
    constexpr int clientCount = 8;
    constexpr int settingsRequests = 200;
    constexpr int transcriptions = 40;
    constexpr int eventBatches = 60;
    constexpr int eventsPerBatch = 5;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < clientCount; ++i) {
        auto client = std::make_unique<Client>();
        client->backend = std::make_unique<Backend>(client->transport, app.auth, app.bundle,
                                                    QStringLiteral("6.1.0"));
        clients.push_back(std::move(client));
    }
    Tally tally;
    for (int i = 0; i < settingsRequests; ++i) {
        Backend& backend = *clients[i % clientCount]->backend;
        if (i % 2 == 0) {
            counted(QStringLiteral("settings GET"), backend.settings(), tally);
        } else {
            SettingsSynced change;
            change.holdDelay = 0.3 + i / 10000.0;
            counted(QStringLiteral("settings POST"), backend.save(change), tally);
        }
    }
    for (int i = 0; i < transcriptions; ++i) {
        counted(QStringLiteral("transcribe"),
                clients[i % clientCount]->backend->transcribe(
                    recording, QStringLiteral("en"), {QStringLiteral("Voxlin")}, std::nullopt),
                tally);
    }
    for (int i = 0; i < eventBatches; ++i) {
        QJsonArray events;
        for (int j = 0; j < eventsPerBatch; ++j) {
            events.append(QJsonObject{{"id", QStringLiteral("load-%1-%2").arg(i).arg(j)},
                                      {"name", "app signed in"},
                                      {"at", 1.7e12 + i},
                                      {"properties", QJsonObject{{"batch", i}}}});
        }
        counted(QStringLiteral("events"), clients[i % clientCount]->backend->report(events), tally);
    }

    // Sign-ins from one address behind the proxy, each for another account.
    QNetworkAccessManager flooder;
    QMap<int, int> floodStatuses;
    int floodAnswered = 0;
    const qint64 floodStart = service.clock.nowMs();
    for (int i = 0; i < floodSize; ++i) {
        QNetworkRequest request(
            QUrl(service.baseUrl() + QStringLiteral("/v1/client/sign_ins?_is_native=1")));
        request.setRawHeader("Clerk-API-Version", "2026-05-12");
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        request.setRawHeader("X-Forwarded-For", "203.0.113.7");
        QNetworkReply* reply = flooder.post(
            request,
            "identifier=" + QUrl::toPercentEncoding(QStringLiteral("user%1@example.com").arg(i)));
        connect(reply, &QNetworkReply::finished, this, [&, reply] {
            ++floodStatuses[reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()];
            ++floodAnswered;
            reply->deleteLater();
        });
    }
    // Another user signs in from elsewhere meanwhile.
    QVERIFY(other.signIn(QStringLiteral("bob@example.com"), password));

    // Heads byte by byte and a chunked body over the limit, from clients of their own.
    const QString token = app.sessionToken();
    const QByteArray split =
        sendByteByByte(port, "GET /settings HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                 token.toLatin1() + "\r\n\r\n");
    QVERIFY2(split.startsWith("HTTP/1.1 200"), split.constData());
    const QByteArray declared = sendByteByByte(port, uploadHead(token, "Content-Length: 50000000"));
    QVERIFY2(declared.startsWith("HTTP/1.1 413"), declared.constData());
    {
        RawClient chunked(port);
        chunked.send(uploadHead(token, "Transfer-Encoding: chunked"));
        for (int i = 0; i < 2 * audioLimit / 4096 && chunked.isConnected(); ++i) {
            chunked.send("1000\r\n" + QByteArray(4096, 'a') + "\r\n");
            QCoreApplication::processEvents();
        }
        QVERIFY(chunked.waitFor("}").contains("\"error\""));
        QCOMPARE(chunked.status(), 413);
        QVERIFY(chunked.received.contains("Connection: close"));
        QVERIFY(chunked.waitForClose());
    }

    const int total = settingsRequests + transcriptions + eventBatches;
    QTRY_COMPARE_WITH_TIMEOUT(tally.finished, total, 120000);
    QTRY_COMPARE_WITH_TIMEOUT(floodAnswered, floodSize, 120000);
    QVERIFY2(tally.failures.isEmpty(), qPrintable(tally.failures.join('\n')));
    QCOMPARE(service.transcriber->calls().size(), transcriptions);
    QSqlQuery events = service.server().database()->exec(
        QStringLiteral("SELECT COUNT(*) FROM events WHERE user_id = ?"),
        {app.auth.currentUser()->id});
    QVERIFY(events.next());
    QCOMPARE(events.value(0).toInt(), eventBatches * eventsPerBatch);
    // The flood got its few sign-ins per window, and refusals, nothing else.
    const int windows = int((service.clock.nowMs() - floodStart) / 10000) + 2;
    QCOMPARE(floodStatuses.value(200) + floodStatuses.value(429), floodSize);
    QVERIFY2(floodStatuses.value(200) <= signInRate * windows,
             qPrintable(QStringLiteral("%1 sign-ins in %2 windows")
                            .arg(floodStatuses.value(200))
                            .arg(windows)));

    // The slow-loris, still sending, is cut off when its head's time is up.
    for (int second = 1; second <= service.config.headTimeoutSeconds / 2; ++second) {
        service.clock.advance(1);
        loris.send("X");
        QCoreApplication::processEvents();
    }
    QVERIFY(loris.isConnected());
    service.clock.advance(service.config.headTimeoutSeconds / 2 + 1);
    loris.send("X");
    QVERIFY(loris.waitForClose());
    QCOMPARE(loris.status(), 408);
    QCOMPARE(service.server().inFlight(), 0);
}

void TstServerLoad::aDatabaseRestartInTheMiddleOfTraffic() {
    const QString restart = qEnvironmentVariable("VOXLIN_TEST_POSTGRES_RESTART");
    if (restart.isEmpty()) {
        QSKIP("needs a PostgreSQL server that the test may restart (tests/with-postgres.sh)");
    }
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    Ledger ledger;
    int number = 0;
    // Every request thread holds a connection that the restart breaks.
    for (; number < 8; ++number) {
        QCOMPARE(writeBoth(app, number, ledger), qMakePair(200, 200));
    }

    QProcess restarting;
    restarting.start(restart, {});
    QVERIFY(restarting.waitForStarted());
    while (restarting.state() != QProcess::NotRunning) {
        writeBoth(app, number++, ledger);
    }
    QCOMPARE(restarting.exitStatus(), QProcess::NormalExit);
    QCOMPARE(restarting.exitCode(), 0);

    // The first requests after it are answered, reads and changes alike.
    QCOMPARE(app.send("GET", "/settings").status, 200);
    for (int i = 0; i < 8; ++i, ++number) {
        QCOMPARE(writeBoth(app, number, ledger), qMakePair(200, 200));
    }
    checkNothingLost(service, app, ledger);
}

void TstServerLoad::aFullDiskRefusesWritesAndLosesNothing() {
    if (qEnvironmentVariableIsSet("VOXLIN_TEST_POSTGRES")) {
        QSKIP("the full disk is tested on SQLite, whose file the test can put on a small disk");
    }
    if (!SmallFileSystem::unavailable().isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("no small file system for the database: ") +
                         SmallFileSystem::unavailable()));
    }
    QTemporaryDir mountPoint;
    SmallFileSystem disk(mountPoint.path(), 2 * 1024 * 1024);
    QVERIFY(disk.isMounted());
    ServerFixture service([&](ServerConfig& config) {
        config.databaseUrl = QStringLiteral("sqlite://") + mountPoint.path() + "/voxlin.db";
        config.maxEventsPerUser = 1000000;
    });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    Ledger ledger;
    int number = 0;
    for (; number < 5; ++number) {
        QCOMPARE(writeBoth(app, number, ledger), qMakePair(200, 200));
    }

    // With the disk full, writes are refused: the pages kept free in the database and its
    // log can take a few more first.
    disk.fill();
    bool settingsRefused = false;
    bool eventsRefused = false;
    for (int tries = 0; tries < 1000 && !(settingsRefused && eventsRefused); ++tries) {
        const auto [saved, reported] = writeBoth(app, number++, ledger);
        settingsRefused = settingsRefused || saved == 507;
        eventsRefused = eventsRefused || reported == 507;
    }
    QVERIFY(settingsRefused && eventsRefused);
    QVERIFY2(ledger.refusals.isEmpty(), qPrintable(ledger.refusals.join('\n')));
    // So are sign-ins (each a new client), in the sign-in API's own form of error.
    bool signInRefused = false;
    for (int tries = 0; tries < 100 && !signInRefused; ++tries) {
        const HttpResponse started =
            app.send("POST", QStringLiteral("/v1/client/sign_ins?_is_native=1"),
                     "identifier=" + QUrl::toPercentEncoding(email), false,
                     {{"Clerk-API-Version", "2026-05-12"},
                      {"Content-Type", "application/x-www-form-urlencoded"}});
        if (started.status == 200) {
            continue;
        }
        QCOMPARE(started.status, 503);
        const QJsonObject error = QJsonDocument::fromJson(started.body)["errors"][0].toObject();
        QCOMPARE(error["code"].toString(), QStringLiteral("storage_full"));
        QVERIFY(!error["long_message"].toString().isEmpty());
        QVERIFY(QJsonDocument::fromJson(started.body)["clerk_trace_id"].isString());
        // The application's client tells its user to try again later.
        QCOMPARE(
            AuthError::fromReply(FapiReply::parse(started)).description,
            QStringLiteral("The sign-in service is unavailable (error 503). Try again later."));
        signInRefused = true;
    }
    QVERIFY(signInRefused);
    // Reads go on.
    QCOMPARE(app.send("GET", "/account").status, 200);
    QCOMPARE(app.send("GET", "/settings").body, ledger.settings);
    QCOMPARE(app.send("GET", "/healthz", {}, false).status, 200);

    // With room again, so are writes.
    disk.release();
    for (int i = 0; i < 5; ++i, ++number) {
        QCOMPARE(writeBoth(app, number, ledger), qMakePair(200, 200));
    }
    AppSide again(service.server().publishableKey(), service.baseUrl());
    QVERIFY(again.signIn(email, password));
    checkNothingLost(service, app, ledger);
}

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread of the service sees the small disk.
    SmallFileSystem::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    TstServerLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverload.moc"
