/*
 * Tests the OpenAI transcription engine against a LoopbackFake HTTP server. Each case queues one
 * canned reply, runs one blocking transcribe call, and then checks both the EngineResult and the
 * request the fake recorded. formParts splits the recorded multipart body by field name, so the
 * tests can compare each form field, including the exact WAV bytes from WavEncoder. The failure
 * cases pin down how an upstream status and body map to the status and message handed on. They
 * also check that the key never appears in errors or log messages, and that no redirected request
 * is sent.
 */
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "LoopbackFake.h"
#include "OpenAiTranscriptionEngine.h"
#include "WavEncoder.h"

namespace {

const QString kKey = QStringLiteral("sk-test-0123456789");

// One multipart part: the header lines before the first blank line, and the bytes after it.
struct FormPart {
    QByteArray headers;
    QByteArray body;
};

// The parts of a multipart/form-data body, by field name.
QMap<QString, FormPart> formParts(const LoopbackFake::Request& request) {
    // A missing Content-Type gives an empty array, which fails the prefix check, so the result is
    // an empty map and any key comparison fails instead of crashing.
    const QByteArray type = request.header("Content-Type").value_or(QByteArray());
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0) {
        return {};
    }
    // The offset 9 is the length of "boundary=", so the rest of the header is the boundary value.
    // Delimiters in the body are that value behind "--", and quotes around a quoted boundary are
    // dropped.
    QByteArray boundary = "--" + type.mid(at + 9);
    boundary.replace('"', "");
    QMap<QString, FormPart> parts;
    qsizetype from = request.body.indexOf(boundary);
    while (from >= 0) {
        // The closing delimiter has no further delimiter after it, so the search below finds
        // nothing and the loop stops there.
        const qsizetype start = from + boundary.size() + 2;  // after the boundary's line end
        const qsizetype next = request.body.indexOf(boundary, start);
        if (next < 0) {
            break;
        }
        const QByteArray part = request.body.mid(start, next - start - 2);  // minus "\r\n"
        const qsizetype split = part.indexOf("\r\n\r\n");
        FormPart parsed{part.left(split), part.mid(split + 4)};
        const QRegularExpression name(QStringLiteral("name=\"([^\"]+)\""));
        // The key is the first name="…" match in the part's headers. QMap keeps keys sorted, which
        // is why the tests expect the field names in alphabetical order. A repeated name keeps
        // only the last part.
        parts.insert(name.match(QString::fromUtf8(parsed.headers)).captured(1), parsed);
        from = next;
    }
    return parts;
}

// Sample values run from -1000 to 999 in steps of 37 modulo 2000; for example, i = 30 gives 1110 -
// 1000 = 110. The audio is never silent, so the encoded file is not trivially all zeros.
AudioClip oneSecond() {
    AudioClip clip;
    clip.samples.resize(16000);
    for (qsizetype i = 0; i < clip.samples.size(); ++i) {
        clip.samples[i] = qint16((i * 37) % 2000 - 1000);
    }
    return clip;
}

// The tests show that the third name is sent when no quality is given and the fourth for
// "extended". The 5000 is the timeout in milliseconds, the field that the timeout test lowers.
OpenAiEndpoint endpoint(const QUrl& base, const QString& key = kKey) {
    return {base, key, QStringLiteral("whisper-1"), QStringLiteral("whisper-large"), 5000};
}

}  // namespace

class TestOpenAiTranscriptionEngine : public QObject {
    Q_OBJECT

private slots:
    // The base ends in "/v1/" here but in "/v1" elsewhere, and both must give the same request
    // path. The reply text " Hello Acme. " must come back trimmed, and the key terms must be
    // joined with ", " into the prompt field.
    void sendsTheRecordingLanguageAndTerms() {
        LoopbackFake fake;
        fake.enqueue(
            LoopbackFake::Reply::json(200, R"({"text": " Hello Acme. ", "language": "de"})"));
        OpenAiTranscriptionEngine engine(endpoint(fake.url(QStringLiteral("/v1/"))));
        const AudioClip clip = oneSecond();

        const EngineResult result = engine.transcribe(
            clip, QStringLiteral("de"), {QStringLiteral("Acme"), QStringLiteral("Foo Bar")},
            QStringLiteral("extended"));

        QCOMPARE(result.text, QStringLiteral("Hello Acme."));
        // Exactly one request: a successful reply is not retried or repeated.
        QCOMPARE(fake.requests().size(), 1);
        const LoopbackFake::Request request = fake.requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.path, "/v1/audio/transcriptions");
        QCOMPARE(request.header("Authorization"), "Bearer " + kKey.toUtf8());
        const QMap<QString, FormPart> parts = formParts(request);
        QCOMPARE(parts.keys(),
                 QStringList({"file", "language", "model", "prompt", "response_format"}));
        QCOMPARE(parts.value("model").body, "whisper-large");
        QCOMPARE(parts.value("language").body, "de");
        QCOMPARE(parts.value("prompt").body, "Acme, Foo Bar");
        QCOMPARE(parts.value("response_format").body, "json");
        QVERIFY(parts.value("file").headers.contains("filename=\"audio.wav\""));
        QVERIFY(parts.value("file").headers.contains("audio/wav"));
        // The uploaded file must equal the WAV encoding of the clip byte for byte.
        QCOMPARE(parts.value("file").body, WavEncoder::encode(clip));
    }

    // The service calls engines on worker threads that run no event loop of their own.
    void answersOnAWorkerThread() {
        // transcribe runs on a bare QThread, so it must block until the reply arrives without
        // relying on the caller's event loop. wait() returns true once the thread has finished.
        LoopbackFake fake;
        fake.enqueue(LoopbackFake::Reply::json(200, R"({"text": "from a worker"})"));
        OpenAiTranscriptionEngine engine(endpoint(fake.url(QStringLiteral("/v1"))));
        EngineResult result;
        const std::unique_ptr<QThread> worker(
            QThread::create([&] { result = engine.transcribe(oneSecond(), {}, {}, {}); }));
        worker->start();
        QVERIFY(worker->wait());
        QCOMPARE(result.text, QStringLiteral("from a worker"));
    }

    void leavesOutWhatIsNotGiven() {
        LoopbackFake fake;
        fake.enqueue(LoopbackFake::Reply::json(200, R"({"text": ""})"));
        // An empty key must produce no Authorization header at all, not an empty Bearer value.
        OpenAiTranscriptionEngine engine(endpoint(fake.url(QStringLiteral("/v1")), QString()));

        const EngineResult result = engine.transcribe(oneSecond(), {}, {}, {});

        QCOMPARE(result.text, QString());
        const LoopbackFake::Request request = fake.requests().value(0);
        QCOMPARE(request.path, "/v1/audio/transcriptions");
        // header() returns an optional, so negating it checks that the header is absent.
        QVERIFY(!request.header("Authorization"));
        const QMap<QString, FormPart> parts = formParts(request);
        // With no language, terms or quality, only the three required fields are sent and the
        // model falls back to the third endpoint name.
        QCOMPARE(parts.keys(), QStringList({"file", "model", "response_format"}));
        QCOMPARE(parts.value("model").body, "whisper-1");
    }

    // Upstream trouble is the service's, never the user's sign-in: no 401 reaches the
    // application, and the upstream's words (which may quote the key) are not passed on.
    void failures_data() {
        // Columns: the status the fake answers with, its body, the status the engine must report,
        // and a substring its error must contain.
        QTest::addColumn<int>("upstream");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The upstream error body quotes the test key, so the check in failures proves that
        // upstream text is not copied into the error.
        const QByteArray quoting =
            R"({"error": {"message": "Incorrect API key sk-test-0123456789"}})";
        // 401 and 403 both become 502, so an upstream refusal never looks like the user's sign-in
        // failing.
        QTest::newRow("key refused") << 401 << quoting << 502 << "refused the server's key";
        QTest::newRow("forbidden") << 403 << quoting << 502 << "refused the server's key";
        // 429 is the only upstream status passed through unchanged.
        QTest::newRow("rate limited") << 429 << quoting << 429 << "busy";
        QTest::newRow("bad request") << 400 << quoting << 502 << "failed (status 400)";
        QTest::newRow("server error") << 500 << quoting << 502 << "failed (status 500)";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << 502 << "could not be read";
        QTest::newRow("text not a text")
            << 200 << QByteArray(R"({"text": 5})") << 502 << "could not be read";
        // A 5 MiB text in a 200 reply must be refused as too large rather than returned.
        QTest::newRow("too large")
            << 200 << "{\"text\": \"" + QByteArray(5 * 1024 * 1024, 'a') + "\"}" << 502
            << "too large";
    }

    void failures() {
        QFETCH(int, upstream);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        LoopbackFake fake;
        fake.enqueue(LoopbackFake::Reply::json(upstream, body));
        OpenAiTranscriptionEngine engine(endpoint(fake.url(QStringLiteral("/v1"))));

        const EngineResult result = engine.transcribe(oneSecond(), {}, {}, {});

        // No text may come back on any failure row, even where the upstream status was 200.
        QVERIFY(!result.text);
        QCOMPARE(result.status, status);
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        QVERIFY(!result.error.contains(kKey));
    }

    void unreachableServer() {
        // No fake serves this URL, so the connection itself fails and is reported as 502.
        OpenAiTranscriptionEngine engine(endpoint(LoopbackFake::unusedUrl(QStringLiteral("/v1"))));
        const EngineResult result = engine.transcribe(oneSecond(), {}, {}, {});
        QCOMPARE(result.status, 502);
        QVERIFY(result.error.contains(u"could not be reached"));
    }

    void silentServerTimesOut() {
        LoopbackFake fake;
        fake.enqueue(LoopbackFake::Reply::silence());
        OpenAiEndpoint server = endpoint(fake.url(QStringLiteral("/v1")));
        // The timeout is lowered to 200 ms so the silent reply ends in 504 quickly instead of
        // after the default 5000 ms.
        server.timeoutMs = 200;
        OpenAiTranscriptionEngine engine(server);
        const EngineResult result = engine.transcribe(oneSecond(), {}, {}, {});
        QCOMPARE(result.status, 504);
        QVERIFY(result.error.contains(u"did not answer in time"));
    }

    // A redirect would carry the key to wherever it points.
    void redirectIsNotFollowed() {
        LoopbackFake fake;
        LoopbackFake elsewhere;
        // The redirect target is a second live fake, so a followed redirect would show up in its
        // recorded requests.
        const QByteArray location = elsewhere.url(QStringLiteral("/steal")).toEncoded();
        fake.enqueue(LoopbackFake::Reply::redirect(location));
        OpenAiTranscriptionEngine engine(endpoint(fake.url(QStringLiteral("/v1"))));
        const EngineResult result = engine.transcribe(oneSecond(), {}, {}, {});
        QCOMPARE(result.status, 502);
        // The 3xx reply is reported as 502, and the second server received nothing.
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void keyIsNeverLogged() {
        // The handler is a captureless lambda converted to a function pointer, so it can only
        // reach a static list; clearing the list keeps earlier runs out of it.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
        {
            LoopbackFake fake;
            fake.enqueue(LoopbackFake::Reply::json(401, "{}"));
            OpenAiTranscriptionEngine engine(endpoint(fake.url(QStringLiteral("/v1"))));
            engine.transcribe(oneSecond(), {}, {}, {});
            OpenAiTranscriptionEngine unreachable(
                endpoint(LoopbackFake::unusedUrl(QStringLiteral("/v1"))));
            unreachable.transcribe(oneSecond(), {}, {}, {});
        }
        qInstallMessageHandler(previous);
        for (const QString& message : messages) {
            QVERIFY2(!message.contains(kKey), qPrintable(message));
        }
    }
};

// Runs the test under a QCoreApplication without a GUI; the .moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestOpenAiTranscriptionEngine)
#include "tst_openaitranscriptionengine.moc"
