/*
 * Tests Backend end to end against a local TestHttpServer, sending through a real QtHttpTransport
 * wrapped in a ForwardingTransport, with a FakeTokenSource for sign-in and a SimBundleInfo for the
 * configured address and version. Each test queues scripted replies on the server and drives one
 * Backend call through finish or a TaskProbe. It then checks the request the server received, the
 * timeout the transport saw, the tokens requested and the Result or Error returned. init builds
 * every collaborator fresh and signs in, and cleanup demands that every queued reply was consumed
 * before tearing down the backend ahead of what it references.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "ErrorPrinting.h"
#include "FakeTokenSource.h"
#include "ForwardingTransport.h"
#include "TaskProbe.h"
#include "TestHttpServer.h"
#include "platform/sim/SimBundleInfo.h"
#include "service/Backend.h"
#include "service/QtHttpTransport.h"
#include "service/SystemVersion.h"
#include "service/TransportError.h"

namespace {

// The enumerators are in the same order as the names table in nameOf, and allEndpoints lists each
// of the six once so data-driven tests can cover all of them.
enum class Endpoint { account, transcribe, clean, settings, save, report };
const QList<Endpoint> allEndpoints = {Endpoint::account,  Endpoint::transcribe, Endpoint::clean,
                                      Endpoint::settings, Endpoint::save,       Endpoint::report};

const char* nameOf(Endpoint endpoint) {
    static const char* const names[] = {"account",  "transcribe", "clean",
                                        "settings", "save",       "report"};
    // The enum value indexes the table directly, so a new enumerator needs a name at the same
    // position or this reads past the array.
    return names[static_cast<int>(endpoint)];
}

// Good enough for every endpoint: a Text, an Account and an (empty) settings record at once.
const QByteArray anyReply = R"({"text":"ok","email":"ada@example.com"})";
// The explicit length 16 keeps the embedded zero bytes that a plain C-string constructor would
// stop at. With 64 bytes of 0x7f appended, the file is 80 bytes, and transcribe's uploaded body is
// compared with it byte for byte.
const QByteArray wavBytes = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(64, '\x7f');
// This is the message of the 401 error Backend returns when there is no usable sign-in, as opposed
// to an error raised by the token source itself.
const QString signInMessage = QStringLiteral("Sign in to Voxlin to dictate");

// Reduces a Result to its Error or nullopt, so QCOMPARE can check success against std::nullopt and
// failure against an exact Error.
template <typename T>
std::optional<Error> errorOf(const Result<T>& result) {
    return result ? std::nullopt : std::optional<Error>(result.error());
}

// Decodes a query the way an HTML form would, the strictest a service might: '+' is a space.
QStringList formDecoded(const QByteArray& query) {
    QStringList items;
    for (const QByteArray& item : query.split('&')) {
        QByteArray plain = item;
        // '+' is turned into a space before percent decoding, so only an escaped %2B yields a
        // literal plus; an unescaped "C++" keyterm would decode as "C  ".
        plain.replace('+', ' ');
        const qsizetype equals = plain.indexOf('=');
        // Each item is split at its first '=' before its halves are decoded, so an escaped '=' or
        // '&' inside a value stays in that value.
        items << QString::fromUtf8(QByteArray::fromPercentEncoding(plain.left(equals))) + '=' +
                     QString::fromUtf8(QByteArray::fromPercentEncoding(plain.mid(equals + 1)));
    }
    return items;
}

// A Text reply of exactly the given size.
QByteArray textReplyOfSize(qsizetype size) {
    const QByteArray frame = R"({"text":""})";
    // The frame {"text":""} is 11 bytes, so size - 11 filler letters make the whole reply exactly
    // size bytes; for 1 MiB that is 1048565 letters, which replySizeLimit expects back.
    return QByteArray(R"({"text":")") + QByteArray(size - frame.size(), 'a') + "\"}";
}

// Whether this process holds a connection to the port, and Nagle's algorithm is off on each.
bool connectionsSendAtOnce(quint16 serverPort) {
    // Lists this process's open descriptors through Linux procfs; returning false here lets the
    // QTRY caller keep polling rather than abort.
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) {
        return false;
    }
    int connections = 0;
    bool allAtOnce = true;
    while (const dirent* entry = readdir(folder)) {
        // Entries such as "." and ".." convert to 0, so the fd <= 0 check below skips them along
        // with descriptor 0.
        const int fd = QByteArray(entry->d_name).toInt();
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        // Only connected IPv4 sockets whose remote port is the server's count. The server's own
        // accepted sockets in this process have the client's ephemeral port as peer, so only
        // client-side connections are checked.
        if (fd <= 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
            peer.sin_family != AF_INET || ntohs(peer.sin_port) != serverPort) {
            continue;
        }
        int noDelay = 0;
        socklen_t length = sizeof noDelay;
        // If getsockopt fails, noDelay stays 0 and the connection counts as delaying.
        getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length);
        ++connections;
        allAtOnce = allAtOnce && noDelay != 0;
    }
    closedir(folder);
    // Needs at least one match, because with no connections allAtOnce would stay true and prove
    // nothing.
    return connections > 0 && allAtOnce;
}

}  // namespace

// These declarations let the types be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Endpoint)
Q_DECLARE_METATYPE(Error)
Q_DECLARE_METATYPE(ScriptedReply::Ending)
Q_DECLARE_METATYPE(TextCleaner::Mode)

class BackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Backend is built from references to the transport, tokens and bundle, so those must outlive
    // it; cleanup therefore resets m_backend first.
    std::unique_ptr<QtHttpTransport> m_http;
    // Forwards to m_http while recording each request's options, which tests read for the timeout,
    // and applies timeoutOverride when it is set.
    std::unique_ptr<ForwardingTransport> m_transport;
    std::unique_ptr<FakeTokenSource> m_tokens;
    std::unique_ptr<SimBundleInfo> m_bundle;
    std::unique_ptr<Backend> m_backend;
    // Lives for the whole test case, so the recording written once in initTestCase stays on disk
    // for every test.
    QTemporaryDir m_dir;
    QString m_recording;

    // An invalid QVariant is inserted and then removed, leaving the address key absent, which is
    // how the "missing" row is produced. The default systemVersion fixes the kernel part of the
    // User-Agent, while an empty string is passed when the running kernel is wanted.
    void makeBackend(const QVariant& address, const QString& systemVersion = "6.1.0") {
        m_bundle->values.insert(QStringLiteral("VoxlinBackendURL"), address);
        if (!address.isValid()) {
            m_bundle->values.remove(QStringLiteral("VoxlinBackendURL"));
        }
        m_backend = std::make_unique<Backend>(*m_transport, *m_tokens, *m_bundle, systemVersion);
    }

    // Runs one endpoint with fixed arguments and keeps only its error. The record has holdDelay
    // set so that save sends a non-empty body, which the credentials test requires of every POST.
    std::optional<Error> call(Endpoint endpoint) {
        SettingsSynced record;
        record.holdDelay = 0.5;
        switch (endpoint) {
            case Endpoint::account:
                return errorOf(finish(m_backend->account()));
            case Endpoint::transcribe:
                return errorOf(
                    finish(m_backend->transcribe(m_recording, "en", {"Acme"}, "standard")));
            case Endpoint::clean:
                return errorOf(finish(
                    m_backend->clean("hello", TextCleaner::Mode::cleanup, false, "standard")));
            case Endpoint::settings:
                return errorOf(finish(m_backend->settings()));
            case Endpoint::save:
                return errorOf(finish(m_backend->save(record)));
            case Endpoint::report:
                return errorOf(finish(m_backend->report({QJsonObject{{"name", "app launched"}}})));
        }
        // Reached only for a value outside the enumerators, since the switch has no default.
        return std::nullopt;
    }

    // qFail records the failure but does not leave the calling test, so returning a static empty
    // request gives the caller something valid to read.
    const ServedRequest& onlyRequest() {
        static const ServedRequest none;
        if (m_server->requests().size() != 1) {
            QTest::qFail("the server did not receive exactly one request", __FILE__, __LINE__);
            return none;
        }
        return m_server->requests().first();
    }

private slots:
    // Runs once per test case; every transcribe call except those on a deliberately missing or
    // separately written file uploads this recording.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_recording = m_dir.filePath(QStringLiteral("voxlin-test.wav"));
        QFile file(m_recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(wavBytes);
    }

    // Every test gets a new server with an empty reply queue and a source signed in with
    // "tok-123", which the credentials test expects to see as the bearer token.
    void init() {
        m_server = std::make_unique<TestHttpServer>();
        m_http = std::make_unique<QtHttpTransport>();
        m_transport = std::make_unique<ForwardingTransport>(*m_http);
        m_tokens = std::make_unique<FakeTokenSource>();
        m_tokens->signIn(QStringLiteral("tok-123"));
        m_bundle = std::make_unique<SimBundleInfo>();
        makeBackend(m_server->url().toString());
    }

    void cleanup() {
        // A reply left in the queue means the backend sent fewer requests than the test scripted.
        // This is how brokenConnectionIsTransportError confirms Qt's resend took the second reply.
        QCOMPARE(m_server->pendingReplies(), 0);
        // Destroyed in the reverse of dependency order: Backend first, then the forwarding and
        // real transports, then the server they connect to.
        m_backend.reset();
        m_transport.reset();
        m_http.reset();
        m_server.reset();
    }

    // What each endpoint sends

    void sendsEachEndpointWithCredentials_data() {
        // Expected timeouts are 60 seconds except for clean at 25 and report at 20; GET rows
        // expect no Content-Type at all.
        QTest::addColumn<Endpoint>("endpoint");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<double>("timeout");
        QTest::newRow("account") << Endpoint::account << QByteArray("GET") << QByteArray("/account")
                                 << QByteArray() << 60.0;
        QTest::newRow("transcribe") << Endpoint::transcribe << QByteArray("POST")
                                    << QByteArray("/transcribe") << QByteArray("audio/wav") << 60.0;
        QTest::newRow("clean") << Endpoint::clean << QByteArray("POST") << QByteArray("/cleanup")
                               << QByteArray("application/json") << 25.0;
        QTest::newRow("settings") << Endpoint::settings << QByteArray("GET")
                                  << QByteArray("/settings") << QByteArray() << 60.0;
        QTest::newRow("save") << Endpoint::save << QByteArray("POST") << QByteArray("/settings")
                              << QByteArray("application/json") << 60.0;
        QTest::newRow("report") << Endpoint::report << QByteArray("POST") << QByteArray("/events")
                                << QByteArray("application/json") << 20.0;
    }

    void sendsEachEndpointWithCredentials() {
        QFETCH(Endpoint, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, contentType);
        QFETCH(double, timeout);
        m_server->enqueue(ScriptedReply::json(200, anyReply));

        QCOMPARE(call(endpoint), std::nullopt);
        const ServedRequest& request = onlyRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-123"));
        // Version 1.0.0 is what the freshly built SimBundleInfo carries, and 6.1.0 is
        // makeBackend's default kernel version.
        QCOMPARE(request.header("User-Agent"), QByteArray("Voxlin/1.0.0 (Linux 6.1.0)"));
        QCOMPARE(request.header("Content-Type").value_or(QByteArray()), contentType);
        // GET requests must carry no body and POST requests must carry one, which is why call
        // gives save a non-default record.
        QCOMPARE(request.body.isEmpty(), method == "GET");
        if (endpoint == Endpoint::transcribe) {
            QCOMPARE(request.body, wavBytes);
        }
        // The timeout is read from what ForwardingTransport recorded, not inferred from timing.
        QCOMPARE(m_transport->requests().first().timeout, timeout);
        // An upload may take long: its token must have most of its lifetime left.
        QCOMPARE(m_tokens->requests(),
                 QList<double>{endpoint == Endpoint::transcribe ? 45.0 : 10.0});
    }

    void transcribeQuery_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QVariant>("model");
        QTest::addColumn<QStringList>("keyterms");
        QTest::addColumn<QStringList>("expected");
        // With nothing to send, the request must have no query string at all rather than a bare
        // '?'.
        QTest::newRow("nothing: no query at all")
            << "" << QVariant() << QStringList() << QStringList();
        QTest::newRow("items in order")
            << "de" << QVariant("extended") << QStringList{"Acme", "Foo Bar"}
            << QStringList{"language=de", "cleanupModel=extended", "keyterms=Acme",
                           "keyterms=Foo Bar"};
        // Any model name other than the accepted ones, including one differing only in case, is
        // sent as "standard".
        QTest::newRow("unknown model is standard")
            << "" << QVariant("turbo") << QStringList() << QStringList{"cleanupModel=standard"};
        QTest::newRow("model matched exactly")
            << "" << QVariant("Extended") << QStringList() << QStringList{"cleanupModel=standard"};
        // Duplicate keyterms are sent once each, in their given order, not collapsed.
        QTest::newRow("repeats kept")
            << "en" << QVariant() << QStringList{"Acme", "Acme"}
            << QStringList{"language=en", "keyterms=Acme", "keyterms=Acme"};
        // Each term holds a character that means something in a query: '+' reads as a space, '&'
        // splits items, '=' splits name from value, '#' starts a fragment and non-ASCII needs
        // UTF-8 escaping. "50%" and "a%2Bb" check that '%' is itself escaped, not passed through
        // as a ready-made escape.
        const QStringList awkward = {"C++", "R&D", "a=b", "50%", "a%2Bb", "#1", "Zürich", "x/y?z;"};
        QStringList expected{"language=pt-BR"};
        for (const QString& term : awkward) {
            expected << "keyterms=" + term;
        }
        QTest::newRow("reserved characters survive")
            << "pt-BR" << QVariant() << awkward << expected;
    }

    void transcribeQuery() {
        QFETCH(QString, language);
        QFETCH(QVariant, model);
        QFETCH(QStringList, keyterms);
        QFETCH(QStringList, expected);
        m_server->enqueue(ScriptedReply::json(200, anyReply));

        // An invalid QVariant in the data stands for passing no model, std::nullopt, as opposed to
        // an empty or unknown name.
        const std::optional<QString> cleanupModel =
            model.isValid() ? std::optional<QString>(model.toString()) : std::nullopt;
        QVERIFY(finish(m_backend->transcribe(m_recording, language, keyterms, cleanupModel)));
        const ServedRequest& request = onlyRequest();
        QCOMPARE(request.path, QByteArray("/transcribe"));
        // has_value distinguishes an absent query from an empty one; rows expecting nothing demand
        // absence.
        QCOMPARE(request.query.has_value(), !expected.isEmpty());
        if (request.query) {
            QCOMPARE(formDecoded(*request.query), expected);
        }
    }

    void cleanBody_data() {
        QTest::addColumn<TextCleaner::Mode>("mode");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("model");
        // typed selects "selection" as the source and dictated text "dictation"; an unknown or
        // empty model falls back to "standard".
        QTest::addColumn<QString>("sentMode");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("sentModel");
        using M = TextCleaner::Mode;
        QTest::newRow("prompt, dictated") << M::prompt << false << "standard"
                                          << "prompt"
                                          << "dictation"
                                          << "standard";
        QTest::newRow("prompt, typed") << M::prompt << true << "standard"
                                       << "prompt"
                                       << "selection"
                                       << "standard";
        QTest::newRow("cleanup, dictated") << M::cleanup << false << "extended"
                                           << "cleanup"
                                           << "dictation"
                                           << "extended";
        QTest::newRow("cleanup, typed") << M::cleanup << true << "extended"
                                        << "cleanup"
                                        << "selection"
                                        << "extended";
        QTest::newRow("unknown model") << M::cleanup << false << "turbo"
                                       << "cleanup"
                                       << "dictation"
                                       << "standard";
        QTest::newRow("no model") << M::cleanup << false << ""
                                  << "cleanup"
                                  << "dictation"
                                  << "standard";
    }

    void cleanBody() {
        QFETCH(TextCleaner::Mode, mode);
        QFETCH(bool, typed);
        QFETCH(QString, model);
        QFETCH(QString, sentMode);
        QFETCH(QString, source);
        QFETCH(QString, sentModel);
        m_server->enqueue(ScriptedReply::json(200, R"({"text":"Rewritten."})"));

        // The quote, newline and non-ASCII letter check that the text survives JSON escaping;
        // comparing parsed objects makes key order and whitespace irrelevant.
        const QString text = QStringLiteral("um, so \"quoted\" \u00fcber\nline");
        const Result<QString> result = finish(m_backend->clean(text, mode, typed, model));
        QVERIFY(result);
        QCOMPARE(*result, QStringLiteral("Rewritten."));
        const QJsonObject sent = QJsonDocument::fromJson(onlyRequest().body).object();
        QCOMPARE(
            sent,
            (QJsonObject{
                {"text", text}, {"mode", sentMode}, {"source", source}, {"model", sentModel}}));
    }

    void settingsAndEventBodies() {
        // A default-built record must serialize to exactly "{}", compared byte for byte, so unset
        // optional fields are left out rather than sent as null.
        m_server->enqueue(ScriptedReply::json(200, "{}"));
        QVERIFY(finish(m_backend->save(SettingsSynced{})));
        QCOMPARE(m_server->requests().at(0).body, QByteArray("{}"));

        SettingsSynced record;
        record.holdDelay = 0.4;
        record.vocabulary = QStringList{"Acme"};
        m_server->enqueue(ScriptedReply::json(200, R"({"holdDelay":0.6,"playSounds":false})"));
        // The returned record is decoded from the reply, not echoed from the request: fields the
        // reply omits stay at their defaults, so only holdDelay and playSounds differ from a
        // default record.
        const Result<SettingsSynced> held = finish(m_backend->save(record));
        QCOMPARE(QJsonDocument::fromJson(m_server->requests().at(1).body).object(),
                 record.toJson());
        QVERIFY(held);
        SettingsSynced expected;
        expected.holdDelay = 0.6;
        expected.playSounds = false;
        QVERIFY(*held == expected);

        const QJsonArray events = {QJsonObject{{"name", "b"}}, QJsonObject{{"name", "a"}}};
        // With status 200, report succeeds without parsing its reply, so a body that isn't JSON
        // still counts as success; the events go out in their given order under "events".
        m_server->enqueue(ScriptedReply{200, {}, "not JSON, and not read"});
        QVERIFY(finish(m_backend->report(events)));
        QCOMPARE(QJsonDocument::fromJson(m_server->requests().at(2).body).object(),
                 (QJsonObject{{"events", events}}));
    }

    void decodesReplies() {
        // Unknown reply fields such as "id" are ignored rather than rejected.
        m_server->enqueue(ScriptedReply::json(200, R"({"email":"ada@example.com","id":7})"));
        const Result<AccountRecord> account = finish(m_backend->account());
        QVERIFY(account);
        QCOMPARE(account->email, QStringLiteral("ada@example.com"));

        // A text made only of whitespace is returned untouched, neither trimmed nor treated as a
        // failure.
        m_server->enqueue(ScriptedReply::json(200, R"({"text":" \n "})"));
        const Result<QString> blank = finish(m_backend->transcribe(m_recording, "", {}, {}));
        QVERIFY(blank);
        QCOMPARE(*blank, QStringLiteral(" \n "));

        m_server->enqueue(ScriptedReply::json(200, R"({"languageCode":"fr","vocabulary":["x"]})"));
        const Result<SettingsSynced> settings = finish(m_backend->settings());
        QVERIFY(settings);
        QCOMPARE(settings->languageCode, std::optional<QString>("fr"));
        QCOMPARE(settings->vocabulary, std::optional<QStringList>(QStringList{"x"}));
    }

    // Failures

    void failsOnEveryStatusButOK_data() {
        // Only status 200 succeeds, so 201 and 204 fail too. The message is the reply's "error"
        // field when it is a string, and otherwise the generic text naming the status, as for HTML
        // or a number.
        QTest::addColumn<Endpoint>("endpoint");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Error>("expected");
        QTest::newRow("500 with message")
            << Endpoint::transcribe << 500 << QByteArray(R"({"error":"Model overloaded"})")
            << Error::voxlin(500, "Model overloaded");
        QTest::newRow("502 with HTML")
            << Endpoint::account << 502 << QByteArray("<html><body>Bad gateway</body></html>")
            << Error::voxlin(502, "Voxlin server error 502");
        QTest::newRow("204 empty") << Endpoint::report << 204 << QByteArray()
                                   << Error::voxlin(204, "Voxlin server error 204");
        QTest::newRow("201 with a Text") << Endpoint::clean << 201 << QByteArray(R"({"text":"hi"})")
                                         << Error::voxlin(201, "Voxlin server error 201");
        QTest::newRow("401 refused token")
            << Endpoint::settings << 401 << QByteArray(R"({"error":"Session expired"})")
            << Error::voxlin(401, "Session expired");
        QTest::newRow("400 error not text")
            << Endpoint::save << 400 << QByteArray(R"({"error":42})")
            << Error::voxlin(400, "Voxlin server error 400");
    }

    void failsOnEveryStatusButOK() {
        QFETCH(Endpoint, endpoint);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Error, expected);
        m_server->enqueue(ScriptedReply::json(status, body));
        QCOMPARE(call(endpoint), expected);
    }

    void unreadableSuccessIsDecodingError_data() {
        // Each row has status 200 but a body that doesn't fit the expected shape, including a null
        // email, a setting of the wrong type and a top level that isn't an object; all must fail
        // in the decoding domain, not as a server error.
        QTest::addColumn<Endpoint>("endpoint");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << Endpoint::transcribe << QByteArray("text=hello");
        QTest::newRow("empty") << Endpoint::clean << QByteArray();
        QTest::newRow("text missing") << Endpoint::transcribe << QByteArray(R"({"txt":"x"})");
        QTest::newRow("text a number") << Endpoint::clean << QByteArray(R"({"text":5})");
        QTest::newRow("an array") << Endpoint::clean << QByteArray(R"(["text"])");
        QTest::newRow("email null") << Endpoint::account << QByteArray(R"({"email":null})");
        QTest::newRow("setting of wrong type")
            << Endpoint::settings << QByteArray(R"({"holdDelay":"soon"})");
        QTest::newRow("saved reply not an object") << Endpoint::save << QByteArray("true");
    }

    void unreadableSuccessIsDecodingError() {
        QFETCH(Endpoint, endpoint);
        QFETCH(QByteArray, body);
        m_server->enqueue(ScriptedReply::json(200, body));
        const std::optional<Error> error = call(endpoint);
        QVERIFY(error);
        QCOMPARE(error->domain, Error::decodingDomain);
    }

    void noSignInFailsBeforeAnyTraffic_data() {
        // Six endpoints times three reasons give eighteen rows. An error from the token source
        // passes through unchanged, while signed out or no token becomes a 401 with the sign-in
        // message.
        QTest::addColumn<Endpoint>("endpoint");
        QTest::addColumn<QString>("why");
        QTest::addColumn<Error>("expected");
        const Error clientError{QStringLiteral("Clerk"), 3, QStringLiteral("Session is stale")};
        for (Endpoint endpoint : allEndpoints) {
            for (const char* why : {"signed out", "no token", "client error"}) {
                QTest::addRow("%s, %s", nameOf(endpoint), why)
                    << endpoint << QString(why)
                    << (why == QLatin1String("client error") ? clientError
                                                             : Error::voxlin(401, signInMessage));
            }
        }
    }

    // No request may reach the server in any case. When signed out, the token source is not even
    // asked for a token; otherwise it is asked exactly once.
    void noSignInFailsBeforeAnyTraffic() {
        QFETCH(Endpoint, endpoint);
        QFETCH(QString, why);
        QFETCH(Error, expected);
        if (why == "signed out") {
            m_tokens->signOut();
        } else if (why == "no token") {
            m_tokens->loseToken();
        } else {
            m_tokens->failWith(expected);
        }
        QCOMPARE(call(endpoint), expected);
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(m_tokens->requests().size(), why == "signed out" ? 0 : 1);
    }

    // A recording that can't be read fails in the "File" domain before any request is made.
    void unreadableRecordingFailsWithoutTraffic() {
        const Result<QString> result =
            finish(m_backend->transcribe(m_dir.filePath("missing.wav"), "", {}, {}));
        QVERIFY(!result);
        QCOMPARE(result.error().domain, QStringLiteral("File"));
        QVERIFY(m_server->requests().isEmpty());
    }

    // The HTTP stack underneath

    void replySizeLimit_data() {
        // The limit is 1 MiB, 1048576 bytes: exactly that passes, and one byte more fails whether
        // or not the reply carries a length. A 4 MiB reply with status 500 also reports "too
        // large" rather than a server error, so the size is checked before the status.
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<ScriptedReply::Ending>("ending");
        QTest::addColumn<bool>("accepted");
        using E = ScriptedReply::Ending;
        QTest::newRow("exactly 1 MiB") << 200 << qsizetype(1 << 20) << E::complete << true;
        QTest::newRow("a byte more") << 200 << qsizetype((1 << 20) + 1) << E::complete << false;
        QTest::newRow("a byte more, no length")
            << 200 << qsizetype((1 << 20) + 1) << E::closeDelimited << false;
        QTest::newRow("large failure") << 500 << qsizetype(4 << 20) << E::complete << false;
    }

    void replySizeLimit() {
        QFETCH(int, status);
        QFETCH(qsizetype, size);
        QFETCH(ScriptedReply::Ending, ending);
        QFETCH(bool, accepted);
        m_server->enqueue(ScriptedReply::ended(ending, status, textReplyOfSize(size)));
        const Result<QString> result =
            finish(m_backend->clean("x", TextCleaner::Mode::cleanup, false, "standard"));
        if (accepted) {
            QVERIFY(result);
            // The returned text is the filler alone, size minus the 11-byte frame.
            QCOMPARE(result->size(), size - 11);
        } else {
            QVERIFY(!result);
            QCOMPARE(result.error(), Error::decoding("The service's reply is too large."));
        }
    }

    void brokenConnectionIsTransportError_data() {
        QTest::addColumn<ScriptedReply::Ending>("ending");
        // attempts is how many replies are queued; cleanup then requires that all were taken,
        // which confirms the resend in the first row.
        QTest::addColumn<int>("attempts");
        // Qt sends a request once more when its connection closes before any reply byte.
        QTest::newRow("closed before a reply") << ScriptedReply::Ending::dropBeforeReply << 2;
        QTest::newRow("closed inside a 200 body") << ScriptedReply::Ending::dropMidBody << 1;
    }

    void brokenConnectionIsTransportError() {
        QFETCH(ScriptedReply::Ending, ending);
        QFETCH(int, attempts);
        for (int i = 0; i < attempts; ++i) {
            m_server->enqueue(ScriptedReply::ended(ending, 200, R"({"text":"a complete answer"})"));
        }
        // A drop inside a 200 body is also a lost connection, not a decoding error on the partial
        // JSON.
        QCOMPARE(call(Endpoint::account), TransportError::make(TransportError::connectionLost));
    }

    void slowServerTimesOut() {
        // Shortens the wait to 0.2 seconds; the silent reply never answers, so only the timeout
        // can end the call.
        m_transport->timeoutOverride = 0.2;
        m_server->enqueue(ScriptedReply::silent());
        QCOMPARE(call(Endpoint::transcribe), TransportError::make(TransportError::timedOut));
    }

    void cancellingAbortsTheRequest() {
        m_server->enqueue(ScriptedReply::silent());
        CancelToken cancel;
        TaskProbe probe(m_backend->clean("x", TextCleaner::Mode::cleanup, false, "", cancel));
        // Waiting until the server holds the request makes the cancel abort a request in flight.
        // The silent reply would otherwise keep it open until the timeout.
        QTRY_COMPARE(m_server->requests().size(), 1);
        cancel.cancel();
        QCOMPARE(probe.wait().error(), Error::cancelled());
    }

    // Qt writes a large body in pieces; with Nagle's algorithm on, each piece after the first
    // waited for the service's delayed acknowledgement.
    void uploadsLeaveWithoutWaitingForAcknowledgement() {
        // The file is 80 + 204800 = 204880 bytes, large enough that Qt writes the body in several
        // pieces.
        const QString recording = m_dir.filePath(QStringLiteral("voxlin-long.wav"));
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(wavBytes + QByteArray(200 * 1024, '\x11'));
        file.close();
        m_server->enqueue(ScriptedReply::silent());
        CancelToken cancel;
        TaskProbe probe(m_backend->transcribe(recording, "en", {}, std::nullopt, cancel));
        // Polled because the client socket exists only once the transport connects; it passes when
        // every client connection to the server port has TCP_NODELAY set.
        QTRY_VERIFY(connectionsSendAtOnce(quint16(m_server->url().port())));
        QTRY_COMPARE(m_server->requests().size(), 1);
        // The whole body must arrive while the reply is still withheld, so it was sent without
        // waiting on the peer.
        QCOMPARE(m_server->requests().first().body.size(), file.size());
        // The silent reply never ends the call, so cancelling is what lets probe.wait return.
        cancel.cancel();
        QCOMPARE(probe.wait().error(), Error::cancelled());
    }

    void redirectsKeepTheTokenAtHome_data() {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("same origin: followed") << true;
        QTest::newRow("other origin: refused") << false;
    }

    void redirectsKeepTheTokenAtHome() {
        QFETCH(bool, sameOrigin);
        TestHttpServer other;
        // For the same origin the redirect points back at m_server, so its second queued reply
        // answers the followed request.
        TestHttpServer& target = sameOrigin ? *m_server : other;
        const QByteArray location = target.url("/v2/account").toEncoded();
        m_server->enqueue(ScriptedReply{302, {{"Location", location}}, {}});
        if (sameOrigin) {
            m_server->enqueue(ScriptedReply::json(200, anyReply));
        }
        // For another origin, Backend returns the 302 as a server error instead of following it,
        // and the other server must receive nothing, so the bearer token never leaves the
        // configured host.
        const std::optional<Error> error = call(Endpoint::account);
        QCOMPARE(error, sameOrigin ? std::nullopt
                                   : std::optional(Error::voxlin(302, "Voxlin server error 302")));
        QVERIFY(other.requests().isEmpty());
    }

    void refusedConnection() {
        QUrl closed = m_server->url();
        // Nothing listens on an unused port, so the connection attempt is refused and maps to
        // cannotConnect.
        closed.setPort(TestHttpServer::unusedPort());
        makeBackend(closed.toString());
        QCOMPARE(call(Endpoint::account), TransportError::make(TransportError::cannotConnect));
    }

    // Configuration

    void serviceAddress_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("fault");
        const QString missing = "is missing from the information file.";
        const QString invalid = "is not a valid absolute web address.";
        const QString insecure = "must use HTTPS (plain HTTP only on this computer).";
        QTest::newRow("missing") << QVariant() << "" << missing;
        QTest::newRow("not text") << QVariant(8178) << "" << invalid;
        QTest::newRow("empty") << QVariant("") << "" << invalid;
        QTest::newRow("words") << QVariant("the service") << "" << invalid;
        QTest::newRow("relative") << QVariant("/v1/") << "" << invalid;
        QTest::newRow("no host") << QVariant("https://") << "" << invalid;
        QTest::newRow("http elsewhere") << QVariant("http://api.example.com/") << "" << insecure;
        QTest::newRow("http on the LAN") << QVariant("http://10.0.0.1:8178/") << "" << insecure;
        QTest::newRow("lookalike") << QVariant("http://localhost.example.com/") << "" << insecure;
        QTest::newRow("other scheme") << QVariant("ftp://127.0.0.1/") << "" << insecure;
        QTest::newRow("query") << QVariant("https://api.example.com/?v=1") << ""
                               << "must not carry a query or a fragment.";
        // Accepted addresses come back unchanged, with a trailing slash kept or left absent as
        // given.
        QTest::newRow("https") << QVariant("https://api.example.com/v1/")
                               << "https://api.example.com/v1/"
                               << "";
        QTest::newRow("http loopback")
            << QVariant("http://127.0.0.1:8178/") << "http://127.0.0.1:8178/"
            << "";
        QTest::newRow("http loopback net") << QVariant("http://127.9.9.9") << "http://127.9.9.9"
                                           << "";
        QTest::newRow("http localhost")
            << QVariant("http://localhost:8178") << "http://localhost:8178"
            << "";
        QTest::newRow("http ::1") << QVariant("http://[::1]:8178/") << "http://[::1]:8178/"
                                  << "";
    }

    void serviceAddress() {
        QFETCH(QVariant, value);
        QFETCH(QString, accepted);
        QFETCH(QString, fault);
        const QString description = "The service address (VoxlinBackendURL) " + fault;
        if (!fault.isEmpty()) {
            // A rejected address is also logged as a warning with a fixed prefix; ignoreMessage
            // makes that expected rather than noise in the output.
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Voxlin: " + description));
        }
        makeBackend(value);
        if (fault.isEmpty()) {
            QCOMPARE(m_backend->configurationError(), std::nullopt);
            QCOMPARE(m_backend->baseURL(), std::optional<QUrl>(QUrl(accepted)));
            return;
        }
        // The configuration fault is a status-0 error returned by every endpoint without asking
        // the token source for a token.
        const Error expected = Error::voxlin(0, description);
        QCOMPARE(m_backend->configurationError(), expected);
        QCOMPARE(m_backend->baseURL(), std::nullopt);
        for (Endpoint endpoint : allEndpoints) {
            QCOMPARE(call(endpoint), expected);
        }
        QVERIFY(m_tokens->requests().isEmpty());
    }

    void joinsPathWithOneSlash_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("path");
        // However many trailing slashes the prefix has, exactly one separates it from the endpoint
        // path.
        QTest::newRow("origin") << "" << QByteArray("/account");
        QTest::newRow("root") << "/" << QByteArray("/account");
        QTest::newRow("prefix") << "/v1" << QByteArray("/v1/account");
        QTest::newRow("prefix with slash") << "/v1/" << QByteArray("/v1/account");
        QTest::newRow("prefix with slashes") << "/v1//" << QByteArray("/v1/account");
    }

    void joinsPathWithOneSlash() {
        QFETCH(QString, prefix);
        QFETCH(QByteArray, path);
        makeBackend(m_server->url(prefix).toString());
        m_server->enqueue(ScriptedReply::json(200, anyReply));
        QCOMPARE(call(Endpoint::account), std::nullopt);
        // target is the raw request target as sent, so doubled slashes would show there.
        QCOMPARE(onlyRequest().target, path);
    }

    void userAgent_data() {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << QVariant("2.4.1") << "Voxlin/2.4.1 (Linux 6.1.0)";
        // A version that is missing or not text is replaced by "0".
        QTest::newRow("missing") << QVariant() << "Voxlin/0 (Linux 6.1.0)";
        QTest::newRow("not text") << QVariant(3) << "Voxlin/0 (Linux 6.1.0)";
    }

    void userAgent() {
        QFETCH(QVariant, version);
        QFETCH(QString, expected);
        m_bundle->values.remove("CFBundleShortVersionString");
        if (version.isValid()) {
            m_bundle->values.insert("CFBundleShortVersionString", version);
        }
        makeBackend(m_server->url().toString());
        QCOMPARE(m_backend->userAgent(), expected);
    }

    void userAgentNamesTheRunningKernel() {
        // An empty systemVersion makes Backend read the running kernel; only the three-number
        // shape can be checked, since the value depends on the machine.
        makeBackend(m_server->url().toString(), QString());
        QVERIFY(QRegularExpression(R"(^Voxlin/1\.0\.0 \(Linux \d+\.\d+\.\d+\)$)")
                    .match(m_backend->userAgent())
                    .hasMatch());
    }

    void kernelRelease_data() {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("version");
        // Leading dot-separated numbers are kept up to the first non-numeric suffix, padded with
        // zeros to three and cut after three; without a leading number the result is "0.0.0".
        QTest::newRow("Debian") << "6.1.0-18-amd64"
                                << "6.1.0";
        QTest::newRow("backport") << "6.8.12+bpo-amd64"
                                  << "6.8.12";
        QTest::newRow("two numbers") << "5.15-rc1"
                                     << "5.15.0";
        QTest::newRow("one number") << "6"
                                    << "6.0.0";
        QTest::newRow("four numbers") << "4.19.0.1"
                                      << "4.19.0";
        QTest::newRow("unreadable") << "linux"
                                    << "0.0.0";
        QTest::newRow("empty") << ""
                               << "0.0.0";
    }

    void kernelRelease() {
        QFETCH(QString, release);
        QFETCH(QString, version);
        QCOMPARE(SystemVersion::fromRelease(release), version);
    }
};

QTEST_GUILESS_MAIN(BackendTest)
#include "tst_backend.moc"
