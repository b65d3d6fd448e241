// A bounded load on loopback: many settings requests, transcriptions and event batches at
// once, from several connections. Every request must succeed and no event may be lost; the
// latencies are printed, never asserted.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>
#include <algorithm>

#include "AppSide.h"
#include "ServerFixture.h"
#include "TestWav.h"
#include "storage/EventStore.h"

namespace {

constexpr int connectionsPerClient = 6;  // QNetworkAccessManager's own limit per host
constexpr int clientCount = 8;
constexpr int settingsRequests = 400;
constexpr int transcriptions = 60;
constexpr int eventBatches = 100;
constexpr int eventsPerBatch = 5;

struct Client {
    QtHttpTransport transport;
    std::unique_ptr<Backend> backend;
};

struct Tally {
    int finished = 0;
    QStringList failures;
    QMap<QString, QList<double>> latencies;
};

QString percentiles(QList<double> values) {
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[qMin(values.size() - 1, qsizetype(q * values.size()))];
    };
    return QStringLiteral("n=%1 p50=%2 ms p95=%3 ms max=%4 ms")
        .arg(values.size())
        .arg(at(0.5), 0, 'f', 1)
        .arg(at(0.95), 0, 'f', 1)
        .arg(values.last(), 0, 'f', 1);
}

template <typename T>
QCoro::Task<> timed(QString kind, QCoro::Task<Result<T>> task, Tally& tally) {
    QElapsedTimer timer;
    timer.start();
    const Result<T> result = co_await task;
    tally.latencies[kind].append(double(timer.nsecsElapsed()) / 1e6);
    if (!result) {
        tally.failures << kind + QStringLiteral(": ") + result.error().description;
    }
    ++tally.finished;
}

}  // namespace

class TstServerLoad : public QObject {
    Q_OBJECT

private slots:
    void manyClientsAtOnce();
};

void TstServerLoad::manyClientsAtOnce() {
    ServerFixture service([](ServerConfig& config) { config.engineQueue = 64; });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")));
    const QString recording = service.dir.filePath(QStringLiteral("load.wav"));
    {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TestWav::speech(1));
    }
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < clientCount; ++i) {
        auto client = std::make_unique<Client>();
        client->backend = std::make_unique<Backend>(client->transport, app.auth, app.bundle,
                                                    QStringLiteral("6.1.0"));
        clients.push_back(std::move(client));
    }

    Tally tally;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < settingsRequests; ++i) {
        Backend& backend = *clients[i % clientCount]->backend;
        if (i % 2 == 0) {
            timed(QStringLiteral("settings GET"), backend.settings(), tally);
        } else {
            SettingsSynced change;
            change.holdDelay = 0.3 + i / 10000.0;
            timed(QStringLiteral("settings POST"), backend.save(change), tally);
        }
    }
    for (int i = 0; i < transcriptions; ++i) {
        timed(QStringLiteral("transcribe"),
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
        timed(QStringLiteral("events"), clients[i % clientCount]->backend->report(events), tally);
    }
    const int total = settingsRequests + transcriptions + eventBatches;
    QTRY_COMPARE_WITH_TIMEOUT(tally.finished, total, 120000);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;

    QVERIFY2(tally.failures.isEmpty(), qPrintable(tally.failures.join('\n')));
    EventStore events(*service.server().database(), service.clock, 100000, qint64(1) << 30);
    QCOMPARE(events.count(app.auth.currentUser()->id), eventBatches * eventsPerBatch);
    QCOMPARE(service.transcriber->calls().size(), transcriptions);
    QCOMPARE(service.server().inFlight(), 0);

    qInfo("%d requests over %d connections in %.2f s (%.0f requests/s)", total,
          clientCount * connectionsPerClient, seconds, total / seconds);
    for (auto it = tally.latencies.cbegin(); it != tally.latencies.cend(); ++it) {
        qInfo("%-14s %s", qPrintable(it.key()), qPrintable(percentiles(it.value())));
    }
}

QTEST_GUILESS_MAIN(TstServerLoad)
#include "tst_serverload.moc"
