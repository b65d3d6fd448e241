// The HTTP side under clients that are slow, idle, split their heads or send too much: every
// connection ends within its time-outs, the limits hold however a request arrives, and the
// memory stays within its bound (the same clients among normal ones: tst_serverload).
#include <QTest>

#include "AppSide.h"
#include "RawClient.h"
#include "ServerFixture.h"
#include "auth/TaskWait.h"
#include "http/HttpFrontend.h"

namespace {

const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("correct horse");

QByteArray uploadHead(const QString& token, const QByteArray& framing) {
    return "POST /transcribe HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           token.toLatin1() + "\r\nContent-Type: audio/wav\r\n" + framing + "\r\n\r\n";
}

// Sends bytes in pieces of `piece` bytes, letting the service read between them.
void sendSplit(RawClient& client, const QByteArray& bytes, int piece) {
    client.socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (qsizetype at = 0; at < bytes.size() && client.isConnected(); at += piece) {
        client.send(bytes.mid(at, piece));
        QCoreApplication::processEvents();
    }
}

}  // namespace

class TstServerLimits : public QObject {
    Q_OBJECT

private slots:
    void limitsHoldHoweverARequestArrives_data();
    void limitsHoldHoweverARequestArrives();
    void slowAndIdleConnectionsAreClosed_data();
    void slowAndIdleConnectionsAreClosed();
    void everyConnectionFullStaysWithinTheMemoryBound();
};

void TstServerLimits::limitsHoldHoweverARequestArrives_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("status");

    // A head split byte by byte and a chunked body over the limit: tst_serverload.
    QTest::newRow("headers too large, in small pieces") << "huge head" << 100 << 431;
    QTest::newRow("a length and chunking") << "both" << 1 << 400;
}

void TstServerLimits::limitsHoldHoweverARequestArrives() {
    QFETCH(QString, request);
    QFETCH(int, piece);
    QFETCH(int, status);
    ServerFixture service([](ServerConfig& config) { config.maxAudioBytes = 64 * 1024; });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    const QString token = app.sessionToken();

    const QByteArray bytes =
        request == QLatin1String("huge head")
            ? "GET /settings HTTP/1.1\r\nX-Filler: " + QByteArray(40 * 1024, 'x') + "\r\n\r\n"
            : uploadHead(token, "Content-Length: 10\r\nTransfer-Encoding: chunked");
    RawClient client(service.server().port());
    sendSplit(client, bytes, piece);
    QVERIFY(client.waitFor("}").contains("\"error\""));
    QCOMPARE(client.status(), status);
    QVERIFY(client.received.contains("Connection: close"));
    QVERIFY(client.waitForClose());
}

void TstServerLimits::slowAndIdleConnectionsAreClosed_data() {
    QTest::addColumn<QString>("client");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("status");

    // The default time-outs: 10 s to a whole head, 30 s of silence in a body, 60 s idle
    // between requests. A connection closed silently has no status of its own. A head that
    // never ends: tst_serverload's slow-loris client.
    QTest::newRow("connects and says nothing") << "silent" << 10 << 0;
    QTest::newRow("stops in the middle of a body") << "stalled body" << 30 << 408;
    QTest::newRow("stays after its answer") << "kept alive" << 60 << 200;
}

void TstServerLimits::slowAndIdleConnectionsAreClosed() {
    QFETCH(QString, client);
    QFETCH(int, timeout);
    QFETCH(int, status);
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    const QString token = app.sessionToken();

    RawClient raw(service.server().port());
    if (client == QLatin1String("stalled body")) {
        raw.send(uploadHead(token, "Content-Length: 100000") + QByteArray(1000, 'x'));
        QTRY_COMPARE(service.server().frontend()->reservedBytes(), 100000);
    } else if (client == QLatin1String("kept alive")) {
        raw.send("GET /settings HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                 token.toLatin1() + "\r\n\r\n");
        QVERIFY(raw.waitFor("}").contains("HTTP/1.1 200"));
    }
    // Half its time-out, the connection stays.
    service.clock.advance(timeout / 2);
    QVERIFY(!raw.waitForClose(1500));
    service.clock.advance(timeout / 2 + 1);
    QVERIFY(raw.waitForClose());
    QCOMPARE(raw.status(), status);
}

void TstServerLimits::everyConnectionFullStaysWithinTheMemoryBound() {
    constexpr qint64 upload = 256 * 1024;
    ServerFixture service([](ServerConfig& config) {
        config.maxConnections = 12;
        config.maxAudioBytes = upload;
        config.maxBodyMemory = 4 * upload;
    });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    const QString token = app.sessionToken();
    HttpFrontend& frontend = *service.server().frontend();
    // The application's own connections give way to these.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawClient>(service.server().port()));
        clients.back()->send(uploadHead(token, "Content-Length: " + QByteArray::number(upload)) +
                             QByteArray(upload - 1, 'x'));
    }
    QTRY_COMPARE(frontend.reservedBytes(), 4 * upload);
    // The bodies' budget is spent: one more upload waits for another time.
    RawClient refused(service.server().port());
    refused.send(uploadHead(token, "Content-Length: " + QByteArray::number(upload)));
    refused.waitFor("}");
    QCOMPARE(refused.status(), 503);
    QVERIFY(refused.waitForClose());
    // Every other connection sends as much of a head as it may.
    const qint64 head = frontend.limits().maxHeadBytes - 100;
    for (int i = 4; i < service.config.maxConnections; ++i) {
        clients.push_back(std::make_unique<RawClient>(service.server().port()));
        clients.back()->send("GET /settings HTTP/1.1\r\nX-Filler: " + QByteArray(head, 'x'));
    }
    const qint64 sent = 4 * (upload - 1) + (service.config.maxConnections - 4) * head;
    QTRY_VERIFY(frontend.heldBytes() >= sent);
    QCOMPARE(frontend.openConnections(), service.config.maxConnections);
    QVERIFY2(frontend.heldBytes() <= frontend.limits().worstCaseBytes(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(frontend.heldBytes())
                            .arg(frontend.limits().worstCaseBytes())));
}

QTEST_GUILESS_MAIN(TstServerLimits)
#include "tst_serverlimits.moc"
