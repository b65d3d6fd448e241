// Starting, stopping and the edges of the HTTP side.
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "AppSide.h"
#include "ConfigLoader.h"
#include "GatedTranscriber.h"
#include "RawClient.h"
#include "ServerFixture.h"
#include "TestWav.h"
#include "auth/TaskWait.h"
#include "service/TransportError.h"
#include "storage/Database.h"
#include "storage/Migrations.h"

namespace {

// Credentials that AppSide::enrol signs up with in the tests that need a session token.
const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("correct horse");

// Writes the sample from TestWav::speech(1) into dir and returns its path, giving transcribe a
// real file to upload; the file lasts as long as that QTemporaryDir.
QString writeRecording(QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("recording.wav"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(TestWav::speech(1));
    return path;
}

// The status of a request for the settings without a token (401 when served).
int settingsStatus(const QString& port) {
    QtHttpTransport transport;
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/settings").arg(port));
    const auto answer = awaitTask(transport.send(request, CancelToken()));
    // A failed Result, such as a refused connection, maps to -1, which is no HTTP status, so a
    // comparison with 401 also fails when nothing is served.
    return answer ? answer->status : -1;
}

}  // namespace

// Each slot builds its own server through ServerFixture, the built executable or Server directly,
// so no state carries from one test to the next.
class TstServerLifecycle : public QObject {
    Q_OBJECT

private slots:
    void stopFinishesRequestsInFlight();
    void anAnswerForAClientThatLeftIsDropped();
    void anOversizedUploadIsRefusedBeforeItArrives();
    void theExecutableShowsItsOptionsAndStopsOnSigterm();
    void aSocketUnitStartsItOnTheFirstConnection();
    void refusesToStartUnsafely_data();
    void refusesToStartUnsafely();
    void pathsAreLoggedEscaped();
};

// The GatedTranscriber holds a transcription open until release(), which pins one request inside
// the server while stop() runs. stop() must refuse new connections at once, but emit stopped only
// after that request is answered.
void TstServerLifecycle::stopFinishesRequestsInFlight() {
    auto gate = std::make_shared<GatedTranscriber>();
    ServerFixture service({}, Engines{gate, nullptr});
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    const QString token = app.sessionToken();

    std::optional<Result<QString>> inFlight;
    // The lambda is a coroutine, started here, that awaits the transcribe task and stores its
    // Result in out; inFlight is a local, so the test must wait for it before returning.
    [](QCoro::Task<Result<QString>> task, std::optional<Result<QString>>& out) -> QCoro::Task<> {
        out.emplace(co_await task);
    }(app.backend->transcribe(writeRecording(service.dir), QString(), {}, std::nullopt), inFlight);
    // The engine has begun, so the request is already inside the server when stop() is called.
    QTRY_COMPARE(gate->started(), 1);

    QSignalSpy stopped(&service.server(), &Server::stopped);
    service.server().stop();
    // No new connection is taken.
    QtHttpTransport late;
    HttpRequest request;
    request.url = QUrl(service.baseUrl() + QStringLiteral("/settings"));
    request.setHeader("Authorization", "Bearer " + token.toLatin1());
    const auto refused = awaitTask(late.send(request, CancelToken()));
    QVERIFY(!refused);
    // A transport error rather than an HTTP status: the listener is closed, so the connection
    // itself fails.
    QVERIFY(TransportError::isTransport(refused.error()));
    QCOMPARE(stopped.count(), 0);

    gate->release();
    QTRY_VERIFY(inFlight.has_value());
    QVERIFY(*inFlight);
    // The released request gets its real transcript rather than an error.
    QCOMPARE(**inFlight, QStringLiteral("let through"));
    QTRY_COMPARE(stopped.count(), 1);
}

// Cancelling the CancelToken closes the client's connection while the engine is still held. After
// release, the server must discard the answer, log it as client gone, and keep serving the same
// app.
void TstServerLifecycle::anAnswerForAClientThatLeftIsDropped() {
    auto gate = std::make_shared<GatedTranscriber>();
    ServerFixture service({}, Engines{gate, nullptr});
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    CancelToken cancel;
    std::optional<Result<QString>> abandoned;
    [](QCoro::Task<Result<QString>> task, std::optional<Result<QString>>& out) -> QCoro::Task<> {
        out.emplace(co_await task);
    }(app.backend->transcribe(writeRecording(service.dir), QString(), {}, std::nullopt, cancel),
                                                                               abandoned);
    QTRY_COMPARE(gate->started(), 1);
    // Taken before the cancel, so that exactly one connection closing can be checked.
    const int open = service.server().openConnections();
    cancel.cancel();
    QTRY_VERIFY(abandoned.has_value());
    QVERIFY(!*abandoned);
    // The answer may only be ready once the service has seen the client go; before that, it
    // cannot know.
    QTRY_COMPARE(service.server().openConnections(), open - 1);

    gate->release();
    QTRY_VERIFY(!service.logLines().filter(QStringLiteral("(client gone)")).isEmpty());
    // The dropped answer still ends its request, so nothing stays counted as in flight.
    QCOMPARE(service.server().inFlight(), 0);
    // The server still answers this app after the drop.
    QVERIFY(awaitTask(app.backend->settings()));
}

// Only 4096 bytes of the announced 50000000 are sent. The 413 must come from the Content-Length
// header alone, compared with the 65536-byte limit set here, while most of the body is still
// unsent.
void TstServerLifecycle::anOversizedUploadIsRefusedBeforeItArrives() {
    ServerFixture service([](ServerConfig& config) { config.maxAudioBytes = 64 * 1024; });
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.server().port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(
        "POST /transcribe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: audio/wav\r\n"
        "Content-Length: 50000000\r\n\r\n" +
        QByteArray(4096, 'x'));
    QByteArray answer;
    // Collects reads until the closing brace of the JSON error body, with up to 10 s allowed; +=
    // keeps partial reads.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("}"), 10000);
    QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer.constData());
    const QByteArray expected = "{\"error\":\"The upload is too large";
    QVERIFY(answer.contains(expected));
}

// Runs the built binary as a user would: --help lists each option and exits 0, a non-numeric
// --port exits with code 2, and a real run is stopped with SIGTERM.
void TstServerLifecycle::theExecutableShowsItsOptionsAndStopsOnSigterm() {
    QProcess help;
    help.start(QStringLiteral(VOXLIN_SERVER_BINARY), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QString options = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* option :
         {"--config", "--listen", "--port", "--data-dir", "--database", "--clerk-frontend-api",
          "--transcription-engine", "--engine-queue", "--max-audio-seconds", "--max-audio-bytes"}) {
        QVERIFY2(options.contains(QLatin1String(option)), option);
    }

    QProcess wrong;
    wrong.start(QStringLiteral(VOXLIN_SERVER_BINARY),
                {QStringLiteral("--port"), QStringLiteral("x")});
    QVERIFY(wrong.waitForFinished(10000));
    QCOMPARE(wrong.exitCode(), 2);

    QTemporaryDir dir;
    QProcess server;
    // Port 0 lets the system pick a free port, read back from the Listening on line; --log-file -
    // sends the log to a standard stream, read here from stderr.
    server.start(QStringLiteral(VOXLIN_SERVER_BINARY),
                 {"--port", "0", "--data-dir", dir.path(), "--log-file", "-",
                  "--transcription-engine", "scripted", "--rewrite-engine", "rules"});
    QByteArray log;
    const QRegularExpression listening(QStringLiteral("Listening on 127\\.0\\.0\\.1:([0-9]+)"));
    // Stderr accumulates until the line appears; its capture group is the port chosen.
    QTRY_VERIFY_WITH_TIMEOUT(
        listening.match(QString::fromUtf8(log += server.readAllStandardError())).hasMatch(), 20000);
    const QString port = listening.match(QString::fromUtf8(log)).captured(1);

    QCOMPARE(settingsStatus(port), 401);

    server.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(server.state(), QProcess::NotRunning, 20000);
    // NormalExit with code 0 shows SIGTERM leads to an orderly stop, not a killed process.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    log += server.readAllStandardError();
    // The log, read in full after exit, holds the request line and the final Stopped.
    QVERIFY(log.contains("GET /settings 401"));
    QVERIFY(log.contains("Stopped."));
}

void TstServerLifecycle::aSocketUnitStartsItOnTheFirstConnection() {
    // systemd's own tool listens the way a socket unit does and starts the service on the
    // first connection, handing it the socket.
    QTcpServer reserve;
    // Binds a free loopback port and closes it at once, so the activator can listen on a port that
    // was free a moment ago.
    QVERIFY(reserve.listen(QHostAddress::LocalHost));
    const QString port = QString::number(reserve.serverPort());
    reserve.close();
    QTemporaryDir dir;
    QProcess activator;
    // The activator's own output and the server's log arrive in one stream.
    activator.setProcessChannelMode(QProcess::MergedChannels);
    activator.start(
        QStringLiteral("systemd-socket-activate"),
        {"-l", "127.0.0.1:" + port, QStringLiteral(VOXLIN_SERVER_BINARY), "--data-dir", dir.path(),
         "--log-file", "-", "--transcription-engine", "scripted", "--rewrite-engine", "rules"});
    // Fails with this message when the tool cannot be started.
    QVERIFY2(activator.waitForStarted(10000), "systemd-socket-activate is missing");
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += activator.readAll()).contains("Listening on"), 20000);

    // This first connection is what makes the activator start the server; 401 shows it was served.
    QCOMPARE(settingsStatus(port), 401);
    QTRY_VERIFY_WITH_TIMEOUT((log += activator.readAll()).contains("GET /settings 401"), 20000);
    // Served on the socket handed over, at its address.
    QVERIFY2(log.contains("Listening on 127.0.0.1:" + port.toUtf8() + ';'), log.constData());

    activator.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(activator.state(), QProcess::NotRunning, 20000);
}

// Each row gives extra arguments and a fragment the refusal message must contain. The newer row is
// a marker that refusesToStartUnsafely turns into database state instead of arguments.
void TstServerLifecycle::refusesToStartUnsafely_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("a test code on every address")
        << QStringList{"--listen", "0.0.0.0", "--test-email-code", "424242"} << "loopback";
    QTest::newRow("a transcription server over plain http")
        << QStringList{"--transcription-engine", "openai", "--transcription-url",
                       "http://asr.example.com/v1"}
        << "https://";
    QTest::newRow("a clean-up server over plain http")
        << QStringList{"--rewrite-url", "http://10.0.0.5:8000/v1"} << "https://";
    QTest::newRow("a database of a newer version") << QStringList{"newer"} << "newer voxlin-server";
}

void TstServerLifecycle::refusesToStartUnsafely() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    // Builds a database whose schema_migrations holds a version one past Migrations::latest(),
    // then clears the marker, so the refusal can come only from that version.
    if (arguments == QStringList{"newer"}) {
        TestClock clock;
        QString opened;
        auto database =
            Database::open(QString(), data + QStringLiteral("/voxlin-server.db"), opened);
        QVERIFY(database);
        Migrations::apply(*database, clock);
        database->exec(
            QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, 0)"),
            {Migrations::latest() + 1});
        arguments.clear();
    }
    // An empty configuration file, so that none of the user's is read.
    const QString file = dir.filePath(QStringLiteral("empty.conf"));
    // The temporary QFile closes at the end of this statement, leaving an empty file.
    QFile(file).open(QIODevice::WriteOnly);

    ServerConfig config;
    QString said;
    const QStringList command =
        QStringList{"voxlin-server", "--config", file, "--port", "0", "--data-dir", data} +
        arguments;
    // The refusal may come from ConfigLoader itself, with an outcome other than run, or from
    // Server::start; either way said must hold the message.
    if (ConfigLoader::load(command, config, said) == ConfigLoader::Outcome::run) {
        TestClock clock;
        ServerLog log(QString(), false);
        Server server(config, Engines{}, clock, log);
        QVERIFY(!server.start(said));
    }
    QVERIFY2(said.contains(message), qPrintable(said));
}

// The path carries an encoded line feed followed by text shaped like a log line. The log must keep
// it as %0A on one line, so no log line starts with the forged timestamp.
void TstServerLifecycle::pathsAreLoggedEscaped() {
    ServerFixture service;
    RawClient client(service.server().port());
    client.send(
        "GET /x%0A2026-01-01T00:00:00.000Z%20127.0.0.1%20GET%20/forged HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\n\r\n");
    client.waitFor("}");
    // No route matches the path, so the server answers 404 but still logs the request.
    QCOMPARE(client.status(), 404);
    QTRY_VERIFY(!service.logLines().filter(QStringLiteral("/x%0A2026")).isEmpty());
    QVERIFY(service.logLines().filter(QRegularExpression(QStringLiteral("^2026-01-01"))).isEmpty());
}

QTEST_GUILESS_MAIN(TstServerLifecycle)
#include "tst_serverlifecycle.moc"
