// The service as the application's own clients see it: sign-up and sign-in through the
// authentication client, every endpoint through the service client, on loopback.
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTemporaryFile>
#include <QTest>

#include "AppSide.h"
#include "GatedTranscriber.h"
#include "ServerFixture.h"
#include "TestWav.h"
#include "auth/TaskWait.h"
#include "storage/EventStore.h"

namespace {

// Every test enrols this address in the ServerFixture it builds for itself, so the address is free
// again in each test.
const QString email = QStringLiteral("ada+test@example.com");
const QString password = QStringLiteral("correct horse");

// The static counter gives each call its own name in the process (rec-1.wav, then rec-2.wav, and
// so on), so a test that writes several recordings into one directory never overwrites an earlier
// one. The caller gets back the path, which goes straight to the transcription calls.
QString writeFile(QTemporaryDir& dir, const QByteArray& bytes) {
    static int count = 0;
    const QString path = dir.filePath(QStringLiteral("rec-%1.wav").arg(++count));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// QJsonDocument::object() gives an empty object when the body is not a JSON object, such as an
// array or text that does not parse. Then value("error").toString() is empty, and the assertions
// that need an error message fail without crashing.
QJsonObject jsonOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

}  // namespace

// QTest runs each slot that ends in _data first to build the rows for the slot of the same name
// without the suffix. Every slot starts its own ServerFixture, so no state carries from one test
// to the next.
class TstServerProtocol : public QObject {
    Q_OBJECT

private slots:
    void signUpRotatesTheClientTokenAndNamesTheAccount();
    void signInByPasswordAndByCodeOnOtherDevices();
    void settingsKeepWhatWasSaved();
    void settingsChecksTypes_data();
    void settingsChecksTypes();
    void transcribeHandsEveryParameterToTheEngine_data();
    void transcribeHandsEveryParameterToTheEngine();
    void transcribeRefusesRecordingsItCannotUse_data();
    void transcribeRefusesRecordingsItCannotUse();
    void cleanupHandsItsFieldsToTheEngine_data();
    void cleanupHandsItsFieldsToTheEngine();
    void cleanupRefusesMalformedRequests_data();
    void cleanupRefusesMalformedRequests();
    void engineFailuresReachTheUserVerbatim();
    void eventsAreStoredOnceAndMalformedBatchesRefused();
    void fullEngineQueueAnswers503();
    void recordingsAreConvertedOnTheEngineWorkers();
    void unknownAddressesAndMethods();
    void signedOutRequestsFailBeforeSending();
};

void TstServerProtocol::signUpRotatesTheClientTokenAndNamesTheAccount() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    // Loading the authentication client first is what lets a client token exist before the code is
    // sent; that token is saved and compared once the code is accepted.
    QVERIFY(awaitTask(app.auth.load()));
    const auto sent = awaitTask(app.auth.signUp(email, password));
    QVERIFY(sent);
    QCOMPARE(*sent, AuthClient::Step::codeSent);
    const QString beforeCode = app.clientToken();
    QVERIFY(!beforeCode.isEmpty());
    // The test counts on the service under test accepting this fixed code for the address it just
    // signed up.
    const auto done = awaitTask(app.auth.submitCode(QStringLiteral("424242")));
    QVERIFY(done);
    QVERIFY(app.auth.hasCurrentUser());
    QCOMPARE(app.auth.currentUser()->primaryEmail, email);
    // Accepting the code swaps the client token for a new one, not just the user's session.
    QVERIFY(app.clientToken() != beforeCode);

    const auto account = awaitTask(app.backend->account());
    QVERIFY(account);
    QCOMPARE(account->email, email);
    // The old client token no longer names the client.
    const HttpResponse stale =
        app.send("GET", "/v1/client?_is_native=1", {}, false,
                 {{"Clerk-API-Version", "2026-05-12"}, {"Authorization", beforeCode.toLatin1()}});
    // The fourth argument, false, leaves out the session token, so the only credential sent is the
    // old client token. Getting 401 shows it was retired when the code was accepted.
    QCOMPARE(stale.status, 401);
}

void TstServerProtocol::signInByPasswordAndByCodeOnOtherDevices() {
    ServerFixture service;
    AppSide first(service.server().publishableKey(), service.baseUrl());
    QVERIFY(first.enrol(email, password));

    AppSide byPassword(service.server().publishableKey(), service.baseUrl());
    // A second device signs in with the password, and its first service call proves the session it
    // got is good.
    QVERIFY(byPassword.signIn(email, password));
    QVERIFY(awaitTask(byPassword.backend->account()));

    AppSide byCode(service.server().publishableKey(), service.baseUrl());
    QVERIFY(awaitTask(byCode.auth.load()));
    const auto sent = awaitTask(byCode.auth.signInWithEmailCode(email));
    QVERIFY(sent);
    QCOMPARE(*sent, AuthClient::Step::codeSent);
    const QString beforeCode = byCode.clientToken();
    QVERIFY(!beforeCode.isEmpty());
    QVERIFY(awaitTask(byCode.auth.submitCode(QStringLiteral("424242"))));
    // A sign-in by code swaps the client token just as sign-up does.
    QVERIFY(byCode.clientToken() != beforeCode);
    const auto account = awaitTask(byCode.backend->account());
    QVERIFY(account);
    QCOMPARE(account->email, email);
    // Matching user ids show that the code sign-in reached the account enrolled first and did not
    // make a new one.
    QCOMPARE(byCode.auth.currentUser()->id, first.auth.currentUser()->id);
}

void TstServerProtocol::settingsKeepWhatWasSaved() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const auto fresh = awaitTask(app.backend->settings());
    QVERIFY(fresh);
    // A new account answers with the default settings.
    QCOMPARE(*fresh, SettingsSynced{});

    SettingsSynced first;
    first.playSounds = false;
    first.vocabulary = QStringList{QStringLiteral("Acme"), QStringLiteral("Foo Bar")};
    first.languageCode = QString();
    const auto afterFirst = awaitTask(app.backend->save(first));
    QVERIFY(afterFirst);
    // The save's answer equals what was sent, so the answer carries the stored settings back.
    QCOMPARE(*afterFirst, first);

    SettingsSynced second;
    second.holdDelay = 0.45;
    second.disabledSites = QStringList{QStringLiteral("example.com")};
    const auto afterSecond = awaitTask(app.backend->save(second));
    QVERIFY(afterSecond);
    SettingsSynced both = first;
    both.holdDelay = 0.45;
    both.disabledSites = second.disabledSites;
    // The answer keeps playSounds and vocabulary from first even though second left them at their
    // defaults. So a save changes only the fields it sets, and the untouched ones do not overwrite
    // earlier values.
    QCOMPARE(*afterSecond, both);

    const auto read = awaitTask(app.backend->settings());
    QVERIFY(read);
    // A fresh read matches the merged answer, so the merge was stored and not just echoed.
    QCOMPARE(*read, both);
}

void TstServerProtocol::settingsChecksTypes_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("held");

    // Each refused row stores nothing, which settingsChecksTypes checks by reading the settings
    // back as an empty object.
    QTest::newRow("a text where a number belongs")
        << QByteArray(R"({"holdDelay":"slow"})") << 400 << QString();
    QTest::newRow("a list with a number")
        << QByteArray(R"({"vocabulary":["a",1]})") << 400 << QString();
    QTest::newRow("not an object") << QByteArray("[1,2]") << 400 << QString();
    // The held answer has no "colour", so unknown members are dropped and the known ones are kept.
    QTest::newRow("unknown members are ignored")
        << QByteArray(R"({"holdDelay":0.4,"colour":"red","cleanupModel":"extended"})") << 200
        << QStringLiteral(R"({"cleanupModel":"extended","holdDelay":0.4})");
    // Nothing was saved before, so a null holdDelay leaves that field absent from the answer and
    // only playSounds appears.
    QTest::newRow("null leaves a field as it was")
        << QByteArray(R"({"holdDelay":null,"playSounds":true})") << 200
        << QStringLiteral(R"({"playSounds":true})");
}

void TstServerProtocol::settingsChecksTypes() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, held);
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const HttpResponse response =
        app.send("POST", "/settings", body, true, {{"Content-Type", "application/json"}});
    QCOMPARE(response.status, status);
    if (status != 200) {
        QVERIFY(!jsonOf(response.body).value("error").toString().isEmpty());
        // After a refusal the stored settings are still the empty object, so no member of a
        // refused body is kept, not even a well-typed one.
        QCOMPARE(app.send("GET", "/settings").body, QByteArray("{}"));
        return;
    }
    // The comparison is between QJsonObjects, whose keys are kept sorted, so the order of members
    // in the answer does not matter.
    QCOMPARE(jsonOf(response.body), QJsonDocument::fromJson(held.toUtf8()).object());
}

void TstServerProtocol::transcribeHandsEveryParameterToTheEngine_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<std::optional<QString>>("model");
    QTest::addColumn<QStringList>("keyterms");
    QTest::addColumn<QString>("engineModel");

    // With no model given, the engine gets an empty model name.
    QTest::newRow("nothing") << QString() << std::optional<QString>() << QStringList() << QString();
    QTest::newRow("language, extended and two terms")
        << QStringLiteral("de") << std::optional<QString>(QStringLiteral("extended"))
        << QStringList{QStringLiteral("Acme"), QStringLiteral("Foo Bar")}
        << QStringLiteral("extended");
    // A model name the service does not know reaches the engine as "standard", while "extended"
    // passes through unchanged.
    QTest::newRow("another model is standard")
        << QString() << std::optional<QString>(QStringLiteral("turbo")) << QStringList()
        << QStringLiteral("standard");
    // These key terms must reach the engine exactly as sent, including the repeated "R&D", so the
    // service neither escapes, splits nor removes duplicates from them.
    QTest::newRow("reserved characters, repeats and accents")
        << QStringLiteral("fr") << std::optional<QString>()
        << QStringList{QStringLiteral("R&D"),  QStringLiteral("C++"), QStringLiteral("a=b"),
                       QStringLiteral("100%"), QStringLiteral("Zoë"), QStringLiteral("R&D")}
        << QString();
}

void TstServerProtocol::transcribeHandsEveryParameterToTheEngine() {
    QFETCH(QString, language);
    QFETCH(std::optional<QString>, model);
    QFETCH(QStringList, keyterms);
    QFETCH(QString, engineModel);
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const QString path = writeFile(service.dir, TestWav::speech(1.5));
    const auto text = awaitTask(app.backend->transcribe(path, language, keyterms, model));
    QVERIFY(text);
    // The fixture's default transcriber gives this text, and the client returns it unchanged.
    QCOMPARE(*text, QStringLiteral("scripted transcript"));
    const auto calls = service.transcriber->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].language, language);
    QCOMPARE(calls[0].model, engineModel);
    QCOMPARE(calls[0].keyterms, keyterms);
    QCOMPARE(calls[0].sampleRate, 16000);
    // A 1.5 s recording at 16000 Hz is 1.5 × 16000 = 24000 samples, so the engine gets the whole
    // clip at that rate.
    QCOMPARE(calls[0].samples, qsizetype(24000));
}

void TstServerProtocol::transcribeRefusesRecordingsItCannotUse_data() {
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QString>("reason");

    const QByteArray good = TestWav::speech(1);
    QTest::newRow("not RIFF") << QByteArray("ID3\x03 this is an mp3") << "not a WAV";
    QTest::newRow("truncated") << good.left(good.size() - 100) << "cut short";
    QTest::newRow("stereo") << TestWav::make(16000, 2, 16, 16000) << "mono";
    QTest::newRow("8-bit") << TestWav::make(16000, 1, 8, 16000) << "16-bit";
    QTest::newRow("floating point") << TestWav::make(16000, 1, 16, 16000, 3) << "linear PCM";
    // At 5.5 s this is over the maxAudioSeconds of 5 that transcribeRefusesRecordingsItCannotUse
    // sets.
    QTest::newRow("too long") << TestWav::speech(5.5) << "too long";
    QTest::newRow("an unsupported rate") << TestWav::make(96000, 1, 16, 9600) << "96000 Hz";
    // Each reason is a fragment that must appear in the service's error text for its row.
    QTest::newRow("no samples") << TestWav::speech(0) << "empty";
}

void TstServerProtocol::transcribeRefusesRecordingsItCannotUse() {
    QFETCH(QByteArray, wav);
    QFETCH(QString, reason);
    ServerFixture service([](ServerConfig& config) { config.maxAudioSeconds = 5; });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const auto text = awaitTask(
        app.backend->transcribe(writeFile(service.dir, wav), QString(), {}, std::nullopt));
    QVERIFY(!text);
    QCOMPARE(text.error().domain, Error::voxlinDomain);
    QCOMPARE(text.error().code, 400);
    QVERIFY2(text.error().description.contains(reason), qPrintable(text.error().description));
    // The engine was never called, so every one of these checks happens before the recording
    // reaches it.
    QVERIFY(service.transcriber->calls().isEmpty());
}

void TstServerProtocol::cleanupHandsItsFieldsToTheEngine_data() {
    QTest::addColumn<TextCleaner::Mode>("mode");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("wire");

    // An untyped request goes out as source "dictation", and the model "extended" passes through
    // as it is.
    QTest::newRow("prompt from dictation")
        << TextCleaner::Mode::prompt << false << QStringLiteral("extended")
        << QStringLiteral("prompt dictation extended");
    // A typed request goes out as source "selection", and an unknown model becomes "standard".
    QTest::newRow("cleanup of a selection")
        << TextCleaner::Mode::cleanup << true << QStringLiteral("whatever")
        << QStringLiteral("cleanup selection standard");
}

void TstServerProtocol::cleanupHandsItsFieldsToTheEngine() {
    QFETCH(TextCleaner::Mode, mode);
    QFETCH(bool, typed);
    QFETCH(QString, model);
    QFETCH(QString, wire);
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const auto text =
        awaitTask(app.backend->clean(QStringLiteral("um so this is it"), mode, typed, model));
    QVERIFY(text);
    QCOMPARE(*text, QStringLiteral("scripted rewrite"));
    const auto calls = service.rewriter->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].text, QStringLiteral("um so this is it"));
    // Joining mode, source and model lets one comparison with the row's wire string check all
    // three fields.
    QCOMPARE(QStringList({calls[0].mode, calls[0].source, calls[0].model}).join(' '), wire);
}

void TstServerProtocol::cleanupRefusesMalformedRequests_data() {
    QTest::addColumn<QByteArray>("body");
    // Each body leaves out or mistypes one field, so the 400 comes from that field alone.
    QTest::newRow("no text") << QByteArray(
        R"({"mode":"cleanup","source":"dictation","model":"standard"})");
    QTest::newRow("text is a number")
        << QByteArray(R"({"text":5,"mode":"cleanup","source":"dictation","model":"standard"})");
    QTest::newRow("unknown mode") << QByteArray(
        R"({"text":"a","mode":"poem","source":"dictation","model":"standard"})");
    QTest::newRow("unknown source")
        << QByteArray(R"({"text":"a","mode":"cleanup","source":"mail","model":"standard"})");
    QTest::newRow("no model") << QByteArray(
        R"({"text":"a","mode":"cleanup","source":"dictation"})");
    QTest::newRow("not JSON") << QByteArray("text=a");
}

void TstServerProtocol::cleanupRefusesMalformedRequests() {
    QFETCH(QByteArray, body);
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const HttpResponse response =
        app.send("POST", "/cleanup", body, true, {{"Content-Type", "application/json"}});
    QCOMPARE(response.status, 400);
    QVERIFY(!jsonOf(response.body).value("error").toString().isEmpty());
    // Malformed requests are refused before the rewriter is called.
    QVERIFY(service.rewriter->calls().isEmpty());
}

void TstServerProtocol::engineFailuresReachTheUserVerbatim() {
    ServerFixture service;
    service.transcriber = std::make_shared<ScriptedTranscriptionEngine>(
        QList<EngineResult>{EngineResult::failure(500, QStringLiteral("Model overloaded"))});
    service.engines.transcription = service.transcriber;
    // The new transcriber is put in both the fixture and its engines and only then is the service
    // restarted, so the restarted service uses the failing engine.
    service.restart();
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const auto text = awaitTask(app.backend->transcribe(writeFile(service.dir, TestWav::speech(1)),
                                                        QString(), {}, std::nullopt));
    QVERIFY(!text);
    // The engine's status and message come through to the client's error unchanged.
    QCOMPARE(text.error(), Error::voxlin(500, QStringLiteral("Model overloaded")));

    // A status without a reason phrase of its own is sent as the general one of its class.
    const HttpResponse unusual =
        app.send("POST", "/transcribe", TestWav::speech(1), true,
                 {{"Content-Type", "audio/wav"},
                  {"X-Voxlin-Scripted-Answer", R"({"status":520,"error":"Upstream unknown"})"}});
    QCOMPARE(unusual.status, 500);
    // Only the status is changed to 500; the body keeps the engine's own message.
    QCOMPARE(jsonOf(unusual.body).value("error").toString(), QStringLiteral("Upstream unknown"));
}

void TstServerProtocol::eventsAreStoredOnceAndMalformedBatchesRefused() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    QJsonArray events;
    for (int i = 0; i < 3; ++i) {
        events.append(QJsonObject{{"id", QStringLiteral("id-%1").arg(i)},
                                  {"name", "app signed in"},
                                  {"at", 1.7e12 + i},
                                  {"properties", QJsonObject{{"manual", true}, {"n", 2}}}});
    }
    QVERIFY(awaitTask(app.backend->report(events)));
    // A batch sent again after a lost answer is not counted twice.
    QVERIFY(awaitTask(app.backend->report(events)));
    // This EventStore works over the service's own database to count the rows directly. The count
    // is 3, not 6, after the same three ids were sent twice.
    EventStore store(*service.server().database(), service.clock, 100, qint64(1) << 30);
    QCOMPARE(store.count(app.auth.currentUser()->id), 3);

    // In order, these have events that are not a list, a timestamp that is text, a list inside
    // properties, and no properties at all.
    const QList<QByteArray> malformed{
        R"({"events":{}})",
        R"({"events":[{"id":"x","name":"a","at":"now","properties":{}}]})",
        R"({"events":[{"id":"x","name":"a","at":1,"properties":{"list":[1]}}]})",
        R"({"events":[{"id":"x","name":"a","at":1}]})",
    };
    for (const QByteArray& body : malformed) {
        const HttpResponse response =
            app.send("POST", "/events", body, true, {{"Content-Type", "application/json"}});
        QCOMPARE(response.status, 400);
    }
    // The count is unchanged, so none of the refused batches stored any event.
    QCOMPARE(store.count(app.auth.currentUser()->id), 3);
}

void TstServerProtocol::fullEngineQueueAnswers503() {
    auto gate = std::make_shared<GatedTranscriber>();
    ServerFixture service(
        [](ServerConfig& config) {
            config.engineWorkers = 1;
            // One worker and a queue of one means that one running job and one waiting job fill
            // the engine.
            config.engineQueue = 1;
        },
        Engines{gate, nullptr});
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    const QString path = writeFile(service.dir, TestWav::speech(1));

    std::optional<Result<QString>> running;
    std::optional<Result<QString>> waiting;
    // keep awaits a task and stores its result in the slot passed by reference, so the test can
    // start requests and check them later with QTRY. The lambda captures nothing, so the coroutine
    // does not depend on the lambda object staying alive.
    auto keep = [](QCoro::Task<Result<QString>> task,
                   std::optional<Result<QString>>& out) -> QCoro::Task<> {
        out.emplace(co_await task);
    };
    keep(app.backend->transcribe(path, QString(), {}, std::nullopt), running);
    // The gate must have taken the first job before the second is sent, or both might be waiting
    // in the queue.
    QTRY_COMPARE(gate->started(), 1);
    keep(app.backend->transcribe(path, QString(), {}, std::nullopt), waiting);
    // With a load of 2, one job is running and one is waiting.
    QTRY_COMPARE(service.server().engineLoad(), 2);
    // The third finds one job running and one waiting.
    const auto refused = awaitTask(app.backend->transcribe(path, QString(), {}, std::nullopt));
    QVERIFY(!refused);
    QCOMPARE(refused.error(),
             Error::voxlin(503, QStringLiteral("The service is busy. Try again in a moment.")));
    // Releasing two lets the running job and the waiting job both finish, and each succeeds.
    gate->release(2);
    QTRY_VERIFY(running.has_value() && waiting.has_value());
    QVERIFY(*running);
    QVERIFY(*waiting);
    // The gated transcriber gives this text to the jobs it lets through.
    QCOMPARE(**running, QStringLiteral("let through"));
}

void TstServerProtocol::recordingsAreConvertedOnTheEngineWorkers() {
    // The scripted engine, whose conversions wait for the test.
    class HeldConversions : public ScriptedTranscriptionEngine {
    public:
        using ScriptedTranscriptionEngine::ScriptedTranscriptionEngine;
        // started tells the test that a conversion has begun, and gate holds the engine's thread
        // until the test releases it.
        AudioClip prepare(const AudioClip& recorded) override {
            started.release();
            gate.acquire();
            return ScriptedTranscriptionEngine::prepare(recorded);
        }
        // Both semaphores start with zero permits, so prepare blocks until the test calls
        // gate.release().
        QSemaphore started;
        QSemaphore gate;
    };
    auto engine = std::make_shared<HeldConversions>(
        QList<EngineResult>{EngineResult::ok(QStringLiteral("converted"))});
    // One request worker: a conversion there would hold every other request.
    ServerFixture service([](ServerConfig& config) { config.requestWorkers = 1; },
                          Engines{engine, nullptr});
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    // An odd rate forces a conversion. With oddRate * 2 samples the recording is 2 s long, which
    // at 16000 Hz is 32000 samples.
    constexpr int oddRate = 44101;
    const QString path = writeFile(service.dir, TestWav::make(oddRate, 1, 16, oddRate * 2));

    std::optional<Result<QString>> transcript;
    auto keep = [](QCoro::Task<Result<QString>> task,
                   std::optional<Result<QString>>& out) -> QCoro::Task<> {
        out.emplace(co_await task);
    };
    keep(app.backend->transcribe(path, QString(), {}, std::nullopt), transcript);
    // One permit on started means prepare has begun and is now blocked on the gate.
    QTRY_COMPARE(engine->started.available(), 1);
    // While the engine converts, the request worker answers others.
    QCOMPARE(app.send("GET", "/settings").status, 200);
    // The transcript is still missing, which shows the conversion really is being held.
    QVERIFY(!transcript.has_value());
    engine->gate.release();
    QTRY_VERIFY(transcript.has_value());
    QCOMPARE(transcript->value(), QStringLiteral("converted"));
    const auto calls = engine->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].sampleRate, 16000);
    QCOMPARE(calls[0].samples, qsizetype(32000));
}

void TstServerProtocol::unknownAddressesAndMethods() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));

    const HttpResponse nothing = app.send("GET", "/nothing");
    QCOMPARE(nothing.status, 404);
    QVERIFY(!jsonOf(nothing.body).value("error").toString().isEmpty());
    // Going to /transcribe with GET gives 405, and the Allow header names the only method it
    // takes.
    const HttpResponse wrongMethod = app.send("GET", "/transcribe");
    QCOMPARE(wrongMethod.status, 405);
    QCOMPARE(wrongMethod.header("Allow"), QByteArray("POST"));
    // Without a session token the service gives its own sign-in message.
    const HttpResponse noToken = app.send("GET", "/settings", {}, false);
    QCOMPARE(noToken.status, 401);
    QCOMPARE(jsonOf(noToken.body).value("error").toString(),
             QStringLiteral("Sign in to Voxlin to continue."));
}

void TstServerProtocol::signedOutRequestsFailBeforeSending() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    QVERIFY(awaitTask(app.auth.signOut()));
    const auto settings = awaitTask(app.backend->settings());
    QVERIFY(!settings);
    // This message differs from the service's own 401 text ("Sign in to Voxlin to continue."), so
    // the failure comes from the client after signing out and not from a server answer.
    QCOMPARE(settings.error(), Error::voxlin(401, QStringLiteral("Sign in to Voxlin to dictate")));
}

// This makes a main with a QCoreApplication, with no GUI, that runs every slot of
// TstServerProtocol.
QTEST_GUILESS_MAIN(TstServerProtocol)
#include "tst_serverprotocol.moc"
