/*
 * Checks how the transcriber turns scripted transport outcomes into a transcript or an error, and
 * when it retries. init builds a fresh chain for each test: a simulated clock, a fake HTTP
 * transport and token source, the backend and the transcriber. play queues the outcomes that the
 * transport hands out one per request. A TaskProbe holds the coroutine, and the clock is advanced
 * in steps of justBefore to catch the exact instant each retry leaves. The expected schedule is a
 * retry 1 s after the first failure and 3 s after the second, at most three attempts, so a call
 * that keeps failing ends at t=4.0.
 */
#include <QTemporaryDir>
#include <QTest>

#include "ErrorPrinting.h"
#include "FakeHttpTransport.h"
#include "FakeTokenSource.h"
#include "TaskProbe.h"
#include "platform/sim/SimBundleInfo.h"
#include "platform/sim/SimClock.h"
#include "service/Backend.h"
#include "service/Transcriber.h"
#include "service/TransportError.h"

namespace {

// One scripted outcome of the transport: a reply, or a failure of the stack.
struct Step {
    // A status of 0 goes with stack failures, which have no HTTP reply.
    int status = 0;
    QByteArray body;
    // When set, play reports this failure and ignores status and body.
    std::optional<Error> error;
};
using Script = QList<Step>;

Step reply(int status, QByteArray body = {}) {
    return {status, std::move(body), std::nullopt};
}
Step stackFailure(TransportError::Code code) {
    return {0, {}, TransportError::make(code)};
}

const Step busy = reply(503, R"({"error":"Busy"})");
const Step hello = reply(200, R"({"text":"hello"})");
// The error expected from the busy reply: status 503 with the message taken from the reply's
// "error" field.
const Error busyError = Error::voxlin(503, "Busy");
// Less than any real wait, and exact in binary so virtual time lands on the due instant.
constexpr double justBefore = 1.0 / 1024;

}  // namespace

// QFETCH and QTest::addColumn need these types registered with the meta-type system.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Error)

class TranscriberTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimClock> m_clock;
    std::unique_ptr<FakeHttpTransport> m_transport;
    std::unique_ptr<FakeTokenSource> m_tokens;
    std::unique_ptr<SimBundleInfo> m_bundle;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<Transcriber> m_transcriber;
    // Holds the recording for one test; each init writes "first take" there again.
    QTemporaryDir m_dir;
    QString m_recording;

    // QVERIFY here only returns from this helper on failure. Truncate makes a shorter second take
    // fully replace the first.
    void writeRecording(const QByteArray& bytes) {
        QFile file(m_recording);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Outcomes are queued in script order, and each request the transcriber sends consumes the
    // next one.
    void play(const Script& script) {
        for (const Step& step : script) {
            if (step.error) {
                m_transport->fail(*step.error);
            } else {
                m_transport->respond(step.status, step.body);
            }
        }
    }

    // Language, vocabulary and cleanup model are fixed for every test; only the recording's
    // contents and the cancel token vary.
    QCoro::Task<Result<QString>> transcribe(CancelToken cancel = {}) {
        return m_transcriber->transcribe(m_recording, "de", {"Acme"}, "extended", cancel);
    }

    qsizetype sent() const { return m_transport->requests().size(); }

private slots:
    void init() {
        m_clock = std::make_unique<SimClock>();
        m_transport = std::make_unique<FakeHttpTransport>();
        m_tokens = std::make_unique<FakeTokenSource>();
        m_bundle = std::make_unique<SimBundleInfo>();
        m_bundle->values.insert("VoxlinBackendURL", "https://voxlin.test/");
        m_backend = std::make_unique<Backend>(*m_transport, *m_tokens, *m_bundle, "6.1.0");
        m_transcriber = std::make_unique<Transcriber>(*m_backend, *m_clock);
        QVERIFY(m_dir.isValid());
        m_recording = m_dir.filePath("take.wav");
        writeRecording("first take");
    }

    // A nonzero pending count means scripted outcomes were left unused. The transcriber and
    // backend are destroyed here because the next init replaces the clock and transport they refer
    // to.
    void cleanup() {
        QCOMPARE(m_transport->pending(), 0);
        m_transcriber.reset();
        m_backend.reset();
    }

    // Timeline: the first request at t=0 gets 503, the retry at t=1 gets 503, and the third at
    // t=1+3=4 gets the transcript. Each check just before a due instant proves the request has not
    // left early.
    void retriesAfterOneSecondThenThree() {
        play({busy, busy, hello});
        TaskProbe probe(transcribe());
        QCOMPARE(sent(), 1);

        // Rewriting the file between attempts shows that each attempt reads the recording again.
        writeRecording("second take");
        m_clock->advance(1 - justBefore);
        QCOMPARE(sent(), 1);
        m_clock->advance(justBefore);
        QCOMPARE(sent(), 2);

        m_clock->advance(3 - justBefore);
        QCOMPARE(sent(), 2);
        QVERIFY(!probe.done());
        m_clock->advance(justBefore);
        QCOMPARE(sent(), 3);
        QVERIFY(probe.done());
        QCOMPARE(*probe.result(), QStringLiteral("hello"));

        // Every attempt is the same request, built afresh: a new token, the file read again.
        const QList<HttpRequest>& requests = m_transport->requests();
        QCOMPARE(requests.at(2).url, requests.at(0).url);
        QCOMPARE(requests.at(0).body, QByteArray("first take"));
        QCOMPARE(requests.at(1).body, QByteArray("second take"));
        QCOMPARE(m_tokens->requests().size(), 3);
    }

    // finishesAt is the virtual time at which the call ends: 4.0 for three attempts (1 + 3), 1.0
    // for two, 0 for none. With mixed transient failures the last one is the error reported. A 400
    // or 401, a time-out, or a body that is not JSON ends the call on the request where it occurs.
    // A transcript is returned exactly as sent, white space included.
    void attempts_data() {
        QTest::addColumn<Script>("script");
        QTest::addColumn<int>("requests");
        QTest::addColumn<double>("finishesAt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Error>("error");
        using TE = TransportError::Code;
        const Error none;
        QTest::newRow("503 three times") << Script{busy, busy, busy} << 3 << 4.0 << "" << busyError;
        QTest::newRow("no connection three times")
            << Script{stackFailure(TE::notConnected), stackFailure(TE::notConnected),
                      stackFailure(TE::notConnected)}
            << 3 << 4.0 << "" << TransportError::make(TE::notConnected);
        QTest::newRow("last of mixed transient failures")
            << Script{reply(429), stackFailure(TE::connectionLost), reply(500)} << 3 << 4.0 << ""
            << Error::voxlin(500, "Voxlin server error 500");
        QTest::newRow("408, then success")
            << Script{reply(408), hello} << 2 << 1.0 << "hello" << none;
        QTest::newRow("400 at once") << Script{reply(400, R"({"error":"Bad audio"})")} << 1 << 0.0
                                     << "" << Error::voxlin(400, "Bad audio");
        QTest::newRow("401 at once") << Script{reply(401)} << 1 << 0.0 << ""
                                     << Error::voxlin(401, "Voxlin server error 401");
        QTest::newRow("time-out at once") << Script{stackFailure(TE::timedOut)} << 1 << 0.0 << ""
                                          << TransportError::make(TE::timedOut);
        QTest::newRow("time-out after a retry") << Script{busy, stackFailure(TE::timedOut)} << 2
                                                << 1.0 << "" << TransportError::make(TE::timedOut);
        QTest::newRow("unreadable transcript at once")
            << Script{reply(200, "hello")} << 1 << 0.0 << ""
            << Error::decoding("The service's reply could not be read.");
        QTest::newRow("white space unchanged")
            << Script{reply(200, R"({"text":" \t\n "})")} << 1 << 0.0 << " \t\n " << none;
        QTest::newRow("empty transcript")
            << Script{reply(200, R"({"text":""})")} << 1 << 0.0 << "" << none;
    }

    // For finishesAt 0 the result must be ready without the clock moving. An empty domain marks a
    // success row. The last minute of virtual time checks that no late retry is sent.
    void attempts() {
        QFETCH(Script, script);
        QFETCH(int, requests);
        QFETCH(double, finishesAt);
        QFETCH(QString, text);
        QFETCH(Error, error);
        play(script);
        TaskProbe probe(transcribe());
        if (finishesAt > 0) {
            m_clock->advance(finishesAt - justBefore);
            QVERIFY(!probe.done());
            m_clock->advance(justBefore);
        }
        QVERIFY(probe.done());
        if (error.domain.isEmpty()) {
            QVERIFY(probe.result());
            QCOMPARE(*probe.result(), text);
        } else {
            QVERIFY(!probe.result());
            QCOMPARE(probe.result().error(), error);
        }
        m_clock->advance(60);
        QCOMPARE(sent(), requests);
    }

    // Without a token the call fails before any request is made, with a 401 carrying a sign-in
    // message.
    void signedOutFailsAtOnce() {
        m_tokens->signOut();
        TaskProbe probe(transcribe());
        QVERIFY(probe.done());
        QCOMPARE(probe.result().error(), Error::voxlin(401, "Sign in to Voxlin to dictate"));
        m_clock->advance(60);
        QCOMPARE(sent(), 0);
    }

    // Cancelling during the first 1 s wait ends the call at once. runPosted delivers the
    // cancellation without moving time, so the clock still reads 0.5 and the retry is never sent.
    void cancellingTheWaitEndsAtOnce() {
        play({busy});
        CancelToken cancel;
        TaskProbe probe(transcribe(cancel));
        m_clock->advance(0.5);
        cancel.cancel();
        m_clock->runPosted();
        QVERIFY(probe.done());
        QCOMPARE(probe.result().error(), Error::cancelled());
        QCOMPARE(m_clock->now(), 0.5);
        m_clock->advance(60);
        QCOMPARE(sent(), 1);
    }

    // The loop assumes the transport codes from timedOut to other are consecutive. Statuses 408,
    // 429 and 500–599 from the service count as transient; 0, 2xx and other 4xx do not. Errors
    // from other domains never do, even with status 500.
    void isTransient_data() {
        QTest::addColumn<Error>("error");
        QTest::addColumn<bool>("transient");
        for (int code = TransportError::timedOut; code <= TransportError::other; ++code) {
            QTest::addRow("transport %d", code)
                << TransportError::make(static_cast<TransportError::Code>(code)) << true;
        }
        for (int status : {408, 429, 500, 503, 599}) {
            QTest::addRow("service %d", status) << Error::voxlin(status, "x") << true;
        }
        for (int status : {0, 204, 400, 401, 404, 407, 409, 499}) {
            QTest::addRow("service %d", status) << Error::voxlin(status, "x") << false;
        }
        QTest::newRow("auth client 500") << Error{"Clerk", 500, "x"} << false;
        QTest::newRow("file") << Error{"File", 5, "x"} << false;
        QTest::newRow("decoding") << Error::decoding("x") << false;
        QTest::newRow("cancelled") << Error::cancelled() << false;
    }

    void isTransient() {
        QFETCH(Error, error);
        QFETCH(bool, transient);
        QCOMPARE(Transcriber::isTransient(error), transient);
    }
};

QTEST_GUILESS_MAIN(TranscriberTest)
#include "tst_transcriber.moc"
