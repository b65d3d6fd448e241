// The keys of a Clerk instance when its key endpoint is down or slow: one fetch at a time, a
// back-off after a failure, and the keys already known in use meanwhile.
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include "ServerLog.h"
#include "TestClock.h"
#include "TestHttpServer.h"
#include "identity/ClerkKeySource.h"
#include "identity/RsaKey.h"

namespace {

// A key endpoint that serves one key, or answers 503 while it is down.
struct KeyEndpoint {
    KeyEndpoint() : key(RsaKey::generate()) {
        server.setHandler([this](const ServedRequest&) {
            if (down) {
                return ScriptedReply::json(503, "{}");
            }
            return ScriptedReply::json(
                200, QJsonDocument(QJsonObject{{"keys", QJsonArray{key->publicJwk()}}}).toJson());
        });
    }
    int requests() const { return int(server.requests().size()); }

    std::shared_ptr<RsaKey> key;
    TestHttpServer server;
    bool down = false;
};

}  // namespace

class TstServerKeySource : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aFailedFetchBacksOffWhileTheKnownKeysServe();
    void concurrentRequestsShareOneFetch();

private:
    // Starts the source and waits for its first fetch.
    void startWithKeys();
    // Asks from several workers at once, as requests do; what each got.
    QList<std::shared_ptr<const RsaKey>> askTogether(const QString& kid, int count);

    QTemporaryDir m_dir;
    TestClock m_clock;
    std::unique_ptr<ServerLog> m_log;
    std::unique_ptr<KeyEndpoint> m_endpoint;
    std::unique_ptr<ClerkKeySource> m_source;
};

void TstServerKeySource::init() {
    m_log = std::make_unique<ServerLog>(m_dir.filePath(QStringLiteral("server.log")), false);
    m_endpoint = std::make_unique<KeyEndpoint>();
    m_source = std::make_unique<ClerkKeySource>(m_endpoint->server.url(), m_clock, *m_log);
}

void TstServerKeySource::cleanup() {
    m_source.reset();
    m_endpoint.reset();
}

void TstServerKeySource::startWithKeys() {
    QSignalSpy fetched(m_source.get(), &ClerkKeySource::fetched);
    m_source->start();
    QVERIFY(fetched.wait(20000));
    QCOMPARE(fetched.takeFirst().at(0).toBool(), true);
    QVERIFY(m_source->key(m_endpoint->key->keyId()));
}

QList<std::shared_ptr<const RsaKey>> TstServerKeySource::askTogether(const QString& kid,
                                                                     int count) {
    std::vector<std::future<std::shared_ptr<const RsaKey>>> asks;
    for (int i = 0; i < count; ++i) {
        asks.push_back(std::async(std::launch::async, [this, kid] { return m_source->key(kid); }));
    }
    QList<std::shared_ptr<const RsaKey>> keys;
    for (auto& ask : asks) {
        keys << ask.get();
    }
    return keys;
}

void TstServerKeySource::aFailedFetchBacksOffWhileTheKnownKeysServe() {
    startWithKeys();
    const QString kid = m_endpoint->key->keyId();
    QSignalSpy fetched(m_source.get(), &ClerkKeySource::fetched);
    m_endpoint->down = true;
    m_clock.advance(6 * 60);  // the keys are stale

    // Each failure leaves the endpoint alone for longer, up to a minute.
    int requests = m_endpoint->requests();
    for (const int backOff : {0, 5, 10, 20, 40, 60, 60}) {
        m_clock.advance(backOff - 1);
        QVERIFY(m_source->key(kid));
        QVERIFY(!m_source->key(QStringLiteral("ins_unknown")));
        QVERIFY2(backOff == 0 || !m_source->fetching(), qPrintable(QString::number(backOff)));
        m_clock.advance(1);
        QVERIFY(m_source->key(kid));
        QVERIFY(m_source->fetching());
        QVERIFY(fetched.wait(20000));
        QCOMPARE(fetched.takeFirst().at(0).toBool(), false);
        QCOMPARE(m_endpoint->requests(), ++requests);
    }

    // Back up: the next fetch after the back-off brings keys and ends it.
    m_endpoint->down = false;
    m_clock.advance(60);
    QVERIFY(m_source->key(kid));
    QVERIFY(fetched.wait(20000));
    QCOMPARE(fetched.takeFirst().at(0).toBool(), true);
    m_endpoint->down = true;
    m_clock.advance(6 * 60);
    QVERIFY(m_source->key(kid));
    QVERIFY(fetched.wait(20000));
    m_clock.advance(5);
    QVERIFY(m_source->key(kid));
    QVERIFY(m_source->fetching());
    QVERIFY(fetched.wait(20000));
}

void TstServerKeySource::concurrentRequestsShareOneFetch() {
    startWithKeys();
    const QString kid = m_endpoint->key->keyId();
    QSignalSpy fetched(m_source.get(), &ClerkKeySource::fetched);
    m_endpoint->down = true;
    m_clock.advance(6 * 60);

    // The fetch cannot even start while this thread waits for the workers: a known key does
    // not wait for it.
    for (const auto& key : askTogether(kid, 8)) {
        QVERIFY(key);
    }
    QVERIFY(fetched.wait(20000));
    QCOMPARE(m_endpoint->requests(), 2);

    // During the back-off, a known key serves and an unknown one is refused, without fetching.
    for (const auto& key : askTogether(kid, 8)) {
        QVERIFY(key);
    }
    for (const auto& key : askTogether(QStringLiteral("ins_unknown"), 8)) {
        QVERIFY(!key);
    }
    QVERIFY(!m_source->fetching());

    // After it, an unknown key id waits for the one fetch that all of them share.
    m_endpoint->down = false;
    m_clock.advance(5);
    const qsizetype before = fetched.count();
    auto unknown = std::async(std::launch::async,
                              [this] { return m_source->key(QStringLiteral("ins_unknown")); });
    // The fetch runs on this thread's loop, however late the asking thread gets to run.
    QTRY_COMPARE_WITH_TIMEOUT(fetched.count(), before + 1, 20000);
    QVERIFY(!unknown.get());
    QCOMPARE(m_endpoint->requests(), 3);
}

QTEST_GUILESS_MAIN(TstServerKeySource)
#include "tst_serverkeysource.moc"
