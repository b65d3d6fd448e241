/*
 * Tests AppEvents, which queues usage events, keeps them in a state file and posts them in batches
 * through Backend. The fixture puts a scripted FakeHttpTransport behind SlowTransport, so a test
 * can hold an answer back on virtual time. Tests script answers with respond or fail before a
 * trigger (start, userAppeared or the timer) and then read the request bodies back. Events carry
 * an "n" property, which shows exactly which events went out in which batch. Helpers render
 * properties as sorted compact JSON, so whole queues compare as text. make() opens a second
 * instance on the same files to check what was saved.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTest>
#include <QUuid>

#include "ErrorPrinting.h"
#include "FakeAuthSession.h"
#include "FakeHttpTransport.h"
#include "platform/sim/SimDesktop.h"
#include "service/AppEvents.h"
#include "service/Backend.h"
#include "service/TransportError.h"

using namespace Qt::StringLiterals;

namespace {

using Authorization = AudioInput::Authorization;

// Hands each request to the scripted transport at once, and its answer back only after a
// while of virtual time.
class SlowTransport : public HttpTransport {
public:
    // The request reaches the scripted transport at once, so it is recorded before any delay. Only
    // the answer waits on the virtual clock.
    SlowTransport(HttpTransport& next, Clock& clock) : m_next(next), m_clock(clock) {}
    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel) override {
        Result<HttpResponse> result = co_await m_next.send(std::move(request), cancel);
        // With no delay, the answer comes back without waiting on the clock.
        if (delay > 0) {
            co_await m_clock.sleep(delay);
        }
        co_return result;
    }
    // It is read after the inner send finishes, so a test can set it before starting a batch.
    double delay = 0;

private:
    HttpTransport& m_next;
    Clock& m_clock;
};

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The same JSON with its keys in one order, so that texts compare.
QByteArray normalized(const QByteArray& json) {
    // QJsonObject keeps its keys sorted, so parsing and compacting again gives one text for any
    // input key order.
    return compact(QJsonDocument::fromJson(json).object());
}

QByteArray propertiesText(const AppEventProperties& properties) {
    // A throwaway event with an empty id and zero time exists only to reuse toJson's rendering of
    // properties.
    return compact(
        AppEvent{{}, AppEventName::signedIn, 0, properties}.toJson()["properties"_L1].toObject());
}

// "name {properties}" of every event, to compare whole queues at a glance.
QStringList described(const QList<AppEvent>& events) {
    QStringList lines;
    for (const AppEvent& event : events) {
        lines << wireName(event.name) + ' ' + QString::fromUtf8(propertiesText(event.properties));
    }
    return lines;
}

// The "n" property of each event.
QList<int> numbers(const QList<AppEvent>& events) {
    QList<int> result;
    for (const AppEvent& event : events) {
        // std::get expects each event to carry a numeric "n", as recordNumbered writes.
        result << static_cast<int>(std::get<double>(event.properties.value("n"_L1)));
    }
    return result;
}

QList<int> numbers(const QJsonArray& events) {
    QList<int> result;
    for (const QJsonValue& event : events) {
        result << event["properties"_L1]["n"_L1].toInt();
    }
    return result;
}

// Both ends are included, so range(2, 201) has 200 entries.
QList<int> range(int first, int last) {
    QList<int> result;
    for (int n = first; n <= last; ++n) {
        result << n;
    }
    return result;
}

void writeFile(const QString& path, const QByteArray& content) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // QSaveFile writes to a temporary file and only replaces the target on commit. A QVERIFY
    // failure here returns from this helper only, not from the calling test.
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    QVERIFY(file.commit());
}

// The usage events on a simulated desktop, sending through the real service client to a
// scripted transport. A user is signed in and both permissions are given unless a test
// says otherwise.
struct Fixture {
    // Declaration order matters. The transport wraps http and the clock, the backend uses the
    // transport, and events is built last by make().
    SimDesktop desktop;
    FakeAuthSession auth{FakeAuthSession::user(QStringLiteral("ada"))};
    FakeHttpTransport http;
    SlowTransport transport{http, desktop.clock};
    Backend backend{transport, auth, desktop.bundle, QStringLiteral("6.1.0")};
    std::unique_ptr<AppEvents> events = make();

    /// Another instance on the same files, as at the next launch.
    std::unique_ptr<AppEvents> make() {
        return std::make_unique<AppEvents>(backend, auth, desktop.clock, desktop.accessibility,
                                           desktop.audio, desktop.bundle, desktop.paths);
    }
    /// Records events numbered first to last in their "n" property.
    void recordNumbered(int first, int last) {
        for (int n = first; n <= last; ++n) {
            // Every numbered event uses the same name and the current wall time, so only "n" tells
            // them apart.
            events->record(AppEventName::recordingFailed, {{"n"_L1, double(n)}},
                           desktop.clock.wallTime());
        }
    }
    /// The "events" member of the body of each request, in order.
    QJsonArray batch(qsizetype index) const {
        // This assumes the request had a body.
        return QJsonDocument::fromJson(*http.requests().at(index).body)["events"_L1].toArray();
    }
    // Wall time in seconds, with a millisecond fraction, which is the unit lastSentAt and fresh()
    // use.
    double nowSeconds() const { return desktop.clock.wallTime().toMSecsSinceEpoch() / 1000.0; }
};

// A state with something in every field, to write as a file.
AppEventsState sampleState() {
    // Every field differs from its default, so any field lost in a save-and-load round trip shows
    // up in the comparisons.
    AppEventsState state = AppEventsState::fresh(1767600000.25);
    state.queue = {AppEvent{
        QStringLiteral("6f1c2a9e-3b7d-4c1a-9a52-0d4e8b7f1c33"),
        AppEventName::recordingFailed,
        1767600001234.5,
        {{"word"_L1, QStringLiteral("too_quiet")}, {"number"_L1, 2.5}, {"flag"_L1, true}}}};
    state.lastSentAt = 1767600100;
    state.launches = 3;
    state.microphoneDenied = true;
    state.guideShown = true;
    state.drags = 2;
    state.missedDrags = 1;
    return state;
}

const QRegularExpression anyMessage(QStringLiteral(".*"));

}  // namespace

Q_DECLARE_METATYPE(Error)
Q_DECLARE_METATYPE(Authorization)

class AppEventsTest : public QObject {
    Q_OBJECT
private slots:
    // Any warning fails the test unless the test declares it beforehand with ignoreMessage.
    void init() { QTest::failOnWarning(anyMessage); }

    // With no user nothing can be sent, so 201 records push out the oldest, leaving 2..201, which
    // is 200 events.
    void queueKeepsTheNewest200WhileNothingCanBeSent() {
        Fixture f;
        f.auth.setUser(std::nullopt);
        f.recordNumbered(1, 201);
        f.events->start();
        QCOMPARE(f.http.requests().size(), 0);
        QCOMPARE(numbers(f.events->state().queue), range(2, 201));
        // The file holds the same, for the next launch.
        auto next = f.make();
        QVERIFY(!next->isFirstRun());
        QCOMPARE(next->state(), f.events->state());
    }

    // Three accepted answers are scripted. start sends 1..50 and stamps lastSentAt. A userAppeared
    // at t=100 is inside the 240 s spacing and sends nothing. The timer at t=300 sends 51..100, at
    // t=600 it sends 101..120, and at t=1200 it finds the queue empty.
    void batchesOf50LeaveAtMostOnceIn240Seconds() {
        Fixture f;
        f.recordNumbered(1, 120);
        for (int i = 0; i < 3; ++i) {
            f.http.respond(200);
        }
        f.events->start();
        QCOMPARE(f.http.requests().size(), 1);
        QCOMPARE(numbers(f.batch(0)), range(1, 50));
        QCOMPARE(f.events->state().lastSentAt, f.nowSeconds());

        f.desktop.advance(100);
        f.events->userAppeared();
        QCOMPARE(f.http.requests().size(), 1);
        f.desktop.advance(200);  // the timer, 300 seconds after start
        QCOMPARE(f.http.requests().size(), 2);
        QCOMPARE(numbers(f.batch(1)), range(51, 100));
        f.desktop.advance(300);
        QCOMPARE(numbers(f.batch(2)), range(101, 120));
        QVERIFY(f.events->state().queue.isEmpty());
        f.desktop.advance(600);  // nothing left, nothing sent
        QCOMPARE(f.http.requests().size(), 3);
    }

    // A body has only an "events" member. Each event has exactly at, id, name and properties. Its
    // time is in milliseconds since the epoch, and its id is a 36-character UUID that differs
    // between events.
    void batchBodyCarriesEachEventWhole() {
        Fixture f;
        const double at = f.desktop.clock.wallTime().toMSecsSinceEpoch();
        f.events->record(AppEventName::dictationSavedForLater,
                         {{"reason"_L1, QStringLiteral("offline")},
                          {"audio_seconds"_L1, 2.5},
                          {"saved"_L1, true}},
                         f.desktop.clock.wallTime());
        f.events->record(AppEventName::accessibilityReset, {}, f.desktop.clock.wallTime());
        f.http.respond(200);
        f.events->start();

        const QJsonObject body = QJsonDocument::fromJson(*f.http.requests().at(0).body).object();
        QCOMPARE(body.keys(), QStringList{"events"});
        const QJsonArray events = body["events"_L1].toArray();
        QCOMPARE(events.size(), 2);
        QStringList ids;
        for (const QJsonValue& event : events) {
            QCOMPARE(event.toObject().keys(), (QStringList{"at", "id", "name", "properties"}));
            QCOMPARE(event["at"_L1].toDouble(), at);
            const QString id = event["id"_L1].toString();
            QCOMPARE(id.size(), 36);
            QVERIFY(!QUuid::fromString(id).isNull());
            ids << id;
        }
        QVERIFY(ids[0] != ids[1]);
        QCOMPARE(events[0]["name"_L1].toString(), QStringLiteral("dictation saved for later"));
        // Normalized because the recorded key order differs from the sorted order.
        QCOMPARE(compact(events[0]["properties"_L1].toObject()),
                 normalized(R"({"reason":"offline","audio_seconds":2.5,"saved":true})"));
        QCOMPARE(events[1]["name"_L1].toString(), QStringLiteral("accessibility reset"));
        QCOMPARE(events[1]["properties"_L1].toObject(), QJsonObject());
    }

    // Only 200 and 400 remove the batch. A 401, a 500, a 204 and transport failures keep it for a
    // later try.
    void batchOutcome_data() {
        QTest::addColumn<int>("status");  // 0: the transport fails with the error below
        QTest::addColumn<int>("transportError");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("accepted") << 200 << 0 << true;
        QTest::newRow("refused as malformed") << 400 << 0 << true;
        QTest::newRow("sign-in refused") << 401 << 0 << false;
        QTest::newRow("server trouble") << 500 << 0 << false;
        QTest::newRow("no content is no success") << 204 << 0 << false;
        QTest::newRow("offline") << 0 << int(TransportError::notConnected) << false;
        QTest::newRow("time-out") << 0 << int(TransportError::timedOut) << false;
    }

    void batchOutcome() {
        QFETCH(int, status);
        QFETCH(int, transportError);
        QFETCH(bool, dropped);
        Fixture f;
        f.recordNumbered(1, 3);
        if (status != 0) {
            f.http.respond(status, R"({"error":"nope"})");
        } else {
            // The column holds the code as an int, and it is cast back here.
            f.http.fail(TransportError::make(TransportError::Code(transportError)));
        }
        f.events->start();
        QCOMPARE(numbers(f.events->state().queue), dropped ? QList<int>() : range(1, 3));
        QVERIFY(!f.events->isSending());
        if (dropped) {
            return;
        }
        // A kept batch goes again at the next trigger after the spacing, not before.
        f.desktop.advance(100);
        f.events->userAppeared();
        QCOMPARE(f.http.requests().size(), 1);
        f.http.respond(200);
        f.desktop.advance(200);
        QCOMPARE(numbers(f.batch(1)), range(1, 3));
        QVERIFY(f.events->state().queue.isEmpty());
    }

    // The batch 1..2 goes out at t=0 and is answered at t=250. Event 3 arrives at t=10. At t=245
    // the spacing has passed, but a batch is still out, so userAppeared sends nothing. On
    // acceptance only 1 and 2 leave the queue and the saved file.
    void eventsRecordedWhileABatchIsOutSurviveIt() {
        Fixture f;
        f.recordNumbered(1, 2);
        f.transport.delay = 250;
        f.http.respond(200);
        f.events->start();
        QVERIFY(f.events->isSending());
        f.desktop.advance(10);
        f.recordNumbered(3, 3);
        f.desktop.advance(235);  // past the spacing, but the first batch is still out
        f.events->userAppeared();
        f.desktop.advance(5);  // the answer
        QCOMPARE(f.http.requests().size(), 1);
        QVERIFY(!f.events->isSending());
        QCOMPARE(numbers(f.events->state().queue), QList<int>{3});
        QCOMPARE(numbers(f.make()->state().queue), QList<int>{3});
    }

    void eventsOlderThanAWeekAreDroppedUnsent_data() {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("sent");
        QTest::newRow("8 days") << 8 * 86400.0 << false;
        QTest::newRow("a second over 7 days") << 7 * 86400.0 + 1 << false;
        // The limit is inclusive: an event exactly seven days old is still sent, and one second
        // older is dropped.
        QTest::newRow("exactly 7 days") << 7 * 86400.0 << true;
        QTest::newRow("6 days") << 6 * 86400.0 << true;
    }

    void eventsOlderThanAWeekAreDroppedUnsent() {
        QFETCH(double, age);
        QFETCH(bool, sent);
        Fixture f;
        const QDateTime at = f.desktop.clock.wallTime().addMSecs(qint64(-age * 1000));
        f.events->record(AppEventName::recordingFailed, {{"n"_L1, 1.0}}, at);
        if (sent) {
            f.http.respond(200);
        }
        f.events->start();
        // A dropped event neither goes out nor stays behind, in memory or in the file.
        QCOMPARE(f.http.requests().size(), sent ? 1 : 0);
        QVERIFY(f.events->state().queue.isEmpty());
        QVERIFY(f.make()->state().queue.isEmpty());
    }

    void signOutForgetsTheQueueAtOnce_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("batch out then accepted") << 200;
        QTest::newRow("batch out then failed") << 500;
    }

    // The 5 s delay keeps the batch out while the queue is forgotten and the file is cleared at
    // once. Event 3 arrives before the answer. Acceptance must not remove it, and failure must not
    // bring back 1 and 2.
    void signOutForgetsTheQueueAtOnce() {
        QFETCH(int, status);
        Fixture f;
        f.recordNumbered(1, 2);
        f.transport.delay = 5;
        f.http.respond(status);
        f.events->start();
        f.events->forgetQueuedEvents();
        QVERIFY(f.make()->state().queue.isEmpty());
        f.recordNumbered(3, 3);
        // The answer to the forgotten batch neither brings it back nor takes the new event.
        f.desktop.advance(5);
        QCOMPARE(numbers(f.events->state().queue), QList<int>{3});
    }

    // The failed answer lands at t=5 after the instance is gone. 700 s passes any timer tick, and
    // the request count stays at one.
    void destroyedEventsIgnoreTheirTimerAndAnswer() {
        Fixture f;
        f.recordNumbered(1, 1);
        f.transport.delay = 5;
        f.http.respond(500);
        f.events->start();
        f.events.reset();
        f.desktop.advance(700);  // a tick here would be an unscripted request
        QCOMPARE(f.http.requests().size(), 1);
    }

    // The fixture grants both permissions by default. On a first run they are taken as already
    // given, so nothing is queued.
    void firstRunCountsPermissionsAlreadyGiven() {
        Fixture f;
        QVERIFY(f.events->isFirstRun());
        f.events->launched();
        f.events->checkPermissions();
        f.events->dictationTyped(false);
        QVERIFY(f.events->state().queue.isEmpty());
        QCOMPARE(f.events->state().launches, 1);
    }

    void permissionsGrantedLaterAreRecordedOnce_data() {
        QTest::addColumn<Authorization>("before");
        QTest::addColumn<bool>("afterDenial");
        QTest::newRow("never asked") << Authorization::NotDetermined << false;
        QTest::newRow("denied") << Authorization::Denied << true;
        QTest::newRow("restricted") << Authorization::Restricted << true;
    }

    void permissionsGrantedLaterAreRecordedOnce() {
        QFETCH(Authorization, before);
        QFETCH(bool, afterDenial);
        Fixture f;
        // With no user nothing is sent, so the queue stays readable.
        f.auth.setUser(std::nullopt);
        f.desktop.audio.authorizationState = before;
        f.desktop.accessibility.trusted = false;
        f.events->launched();
        f.events->checkPermissions();
        QVERIFY(f.events->state().queue.isEmpty());
        QCOMPARE(f.events->state().microphoneDenied, afterDenial);
        // The guide's progress travels with the Accessibility grant.
        f.events->guideShown();
        f.events->dragStarted();
        f.events->dragEnded(false);
        f.events->resetUsed();

        // 90.6 s shows up as 91 in seconds_since_first_launch.
        f.desktop.advance(90.6);
        f.desktop.audio.authorizationState = Authorization::Authorized;
        f.desktop.accessibility.trusted = true;
        f.events->checkPermissions();
        // The repeated check adds nothing, so each grant is recorded once.
        f.events->checkPermissions();
        const auto queue = described(f.events->state().queue);
        QCOMPARE(queue.size(), 5);
        QCOMPARE(queue.mid(3),
                 (QStringList{
                     QStringLiteral(R"(microphone granted {"after_denial":%1,)"
                                    R"("seconds_since_first_launch":91})")
                         .arg(afterDenial ? "true" : "false"),
                     R"(accessibility granted {"drags":1,"guide_shown":true,"launches":1,)"
                     R"("missed_drags":1,"reset_used":true,"seconds_since_first_launch":91})",
                 }));
    }

    // The first launch grants nothing. A later instance, one hour on, finds both permissions
    // granted. Since only a first run seeds them, both grants are recorded, and launches reaches
    // 2.
    void laterLaunchesDoNotSeedPermissions() {
        Fixture f;
        f.auth.setUser(std::nullopt);
        f.desktop.audio.authorizationState = Authorization::NotDetermined;
        f.desktop.accessibility.trusted = false;
        f.events->launched();
        f.events.reset();

        f.desktop.audio.authorizationState = Authorization::Authorized;
        f.desktop.accessibility.trusted = true;
        f.desktop.advance(3600);
        f.events = f.make();
        QVERIFY(!f.events->isFirstRun());
        f.events->launched();
        QCOMPARE(f.events->state().launches, 2);
        f.events->checkPermissions();
        f.events->dictationTyped(true);
        // Only the first typed dictation is recorded, with its prompt mode.
        f.events->dictationTyped(false);
        QCOMPARE(
            described(f.events->state().queue),
            (QStringList{
                R"(microphone granted {"after_denial":false,"seconds_since_first_launch":3600})",
                R"(accessibility granted {"drags":0,"guide_shown":false,"launches":2,)"
                R"("missed_drags":0,"reset_used":false,"seconds_since_first_launch":3600})",
                R"(first dictation typed {"prompt_mode":true,"seconds_since_first_launch":3600})",
            }));
    }

    // Within one instance the guide is recorded once. A new instance starts a new launch and
    // records it again, while the saved guideShown flag stays set.
    void guideIsRecordedOncePerLaunch() {
        Fixture f;
        f.auth.setUser(std::nullopt);
        f.events->guideShown();
        f.events->guideShown();
        QCOMPARE(f.events->state().queue.size(), 1);
        f.events = f.make();
        QVERIFY(!f.events->guideShownThisLaunch());
        f.events->guideShown();
        QCOMPARE(described(f.events->state().queue),
                 (QStringList{"accessibility guide shown {}", "accessibility guide shown {}"}));
        QVERIFY(f.events->state().guideShown);
    }

    void signInIsRecordedOnlyAfterTheSignInScreen() {
        Fixture f;
        // No sign-in screen has been shown yet, so this user counts as already signed in and
        // nothing is recorded.
        f.events->userAppeared();  // launched with a user already signed in
        QVERIFY(f.events->state().queue.isEmpty());

        f.desktop.audio.authorizationState = Authorization::NotDetermined;
        f.desktop.accessibility.trusted = false;
        f.events->setSignInScreenShown();
        f.http.respond(200);
        // After the sign-in screen, the sign-in event is recorded with the current permission
        // states and goes out at once in a batch of one. A second userAppeared records nothing.
        f.events->userAppeared();
        QCOMPARE(f.http.requests().size(), 1);
        const QJsonArray batch = f.batch(0);
        QCOMPARE(batch.size(), 1);
        QCOMPARE(batch[0]["name"_L1].toString(), QStringLiteral("app signed in"));
        QCOMPARE(compact(batch[0]["properties"_L1].toObject()),
                 normalized(R"({"microphone":"not_asked","accessibility":false})"));
        f.events->userAppeared();
        QVERIFY(f.events->state().queue.isEmpty());
    }

    // Each drag event is stamped with its start time, 7000 ms apart here. Its attempt number and
    // result come in at dragEnded, which also updates the drags and missedDrags counts.
    void dragIsRecordedAtItsStart() {
        Fixture f;
        f.auth.setUser(std::nullopt);
        const double firstStart = f.desktop.clock.wallTime().toMSecsSinceEpoch();
        f.events->dragStarted();
        f.desktop.advance(7);
        f.events->dragEnded(true);
        f.events->dragStarted();
        f.desktop.advance(3);
        f.events->dragEnded(false);
        const auto& queue = f.events->state().queue;
        QCOMPARE(described(queue),
                 (QStringList{R"(accessibility icon dragged {"attempt":1,"result":"accepted"})",
                              R"(accessibility icon dragged {"attempt":2,"result":"missed"})"}));
        QCOMPARE(queue[0].at, firstStart);
        QCOMPARE(queue[1].at, firstStart + 7000);
        QCOMPARE(f.events->state().drags, 2);
        QCOMPARE(f.events->state().missedDrags, 1);
    }

    void reasonDescribesTheFailure_data() {
        QTest::addColumn<Error>("error");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("codeKey");  // the member carrying the error's code, if any
        // Every transport failure row also expects its code under "network_error".
        const auto transport = [](const char* name, TransportError::Code code, const char* reason) {
            QTest::newRow(name) << TransportError::make(code) << QString::fromLatin1(reason)
                                << QStringLiteral("network_error");
        };
        transport("time-out", TransportError::timedOut, "timeout");
        transport("not connected", TransportError::notConnected, "offline");
        transport("connection lost", TransportError::connectionLost, "offline");
        transport("host not found", TransportError::hostNotFound, "offline");
        transport("cannot connect", TransportError::cannotConnect, "offline");
        transport("dns failure", TransportError::dnsFailure, "offline");
        transport("tls failure", TransportError::tlsFailure, "network");
        transport("other transport", TransportError::other, "network");
        const auto service = [](int status, const char* reason) {
            QTest::addRow("status %d", status)
                << Error::voxlin(status, QStringLiteral("x")) << QString::fromLatin1(reason)
                << QStringLiteral("http_status");
        };
        // 401 means signed out. 408, 429 and 5xx count as server trouble, and other 4xx as other.
        // Service errors carry their status as "http_status".
        service(401, "signed_out");
        service(408, "server");
        service(429, "server");
        service(500, "server");
        service(503, "server");
        service(400, "other");
        service(499, "other");
        QTest::newRow("decoding") << Error::decoding(QStringLiteral("x")) << "other" << QString();
        QTest::newRow("cancelled") << Error::cancelled() << "other" << QString();
    }

    void reasonDescribesTheFailure() {
        QFETCH(Error, error);
        QFETCH(QString, reason);
        QFETCH(QString, codeKey);
        AppEventProperties expected{{QStringLiteral("reason"), reason}};
        if (!codeKey.isEmpty()) {
            // Property numbers are doubles, so the code is stored as one.
            expected.insert(codeKey, double(error.code));
        }
        QCOMPARE(propertiesText(AppEvents::reason(error)), propertiesText(expected));
    }

    void damagedStateFileStartsFresh_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fresh");
        const QJsonObject good = QJsonDocument::fromJson(sampleState().toJson()).object();
        // with() rewrites or, for Undefined, removes one top-level member of the sample state.
        // withEvent does the same to the first queued event. Unknown members are ignored, while
        // any missing, mistyped, non-integral, oversized, null or unknown value throws the whole
        // file away.
        const auto with = [&good](const QString& key, const QJsonValue& value) {
            QJsonObject object = good;
            if (value.isUndefined()) {
                object.remove(key);
            } else {
                object[key] = value;
            }
            return compact(object);
        };
        const auto withEvent = [&](const QString& key, const QJsonValue& value) {
            QJsonObject event = good["queue"_L1][0].toObject();
            if (value.isUndefined()) {
                event.remove(key);
            } else {
                event[key] = value;
            }
            return with("queue"_L1, QJsonArray{event});
        };
        QTest::newRow("intact") << compact(good) << false;
        QTest::newRow("unknown members are ignored") << with("extra"_L1, 1) << false;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("cut short") << compact(good).chopped(1) << true;
        QTest::newRow("a list") << QByteArray("[]") << true;
        QTest::newRow("without resetUsed") << with("resetUsed"_L1, QJsonValue::Undefined) << true;
        QTest::newRow("without queue") << with("queue"_L1, QJsonValue::Undefined) << true;
        QTest::newRow("launches as text") << with("launches"_L1, "3"_L1) << true;
        QTest::newRow("launches not whole") << with("launches"_L1, 1.5) << true;
        QTest::newRow("launches too large") << with("launches"_L1, 1e12) << true;
        QTest::newRow("flag as number") << with("guideShown"_L1, 1) << true;
        QTest::newRow("time as null") << with("lastSentAt"_L1, QJsonValue::Null) << true;
        QTest::newRow("unknown event name") << withEvent("name"_L1, "app exploded"_L1) << true;
        QTest::newRow("event without id") << withEvent("id"_L1, QJsonValue::Undefined) << true;
        QTest::newRow("event time as text") << withEvent("at"_L1, "5"_L1) << true;
        QTest::newRow("property null")
            << withEvent("properties"_L1, QJsonObject{{"a"_L1, QJsonValue::Null}}) << true;
        QTest::newRow("property list")
            << withEvent("properties"_L1, QJsonObject{{"a"_L1, QJsonArray{1}}}) << true;
        // A number too large for a double.
        QTest::newRow("huge number")
            << QByteArray(compact(good)).replace("\"drags\":2", "\"drags\":1e999") << true;
    }

    void damagedStateFileStartsFresh() {
        QFETCH(QByteArray, content);
        QFETCH(bool, fresh);
        Fixture f;
        writeFile(f.events->filePath(), content);
        // Moving time on makes the fresh state's first launch time equal to the moment of loading,
        // distinct from the sample's.
        f.desktop.advance(60);
        auto events = f.make();
        QCOMPARE(events->isFirstRun(), fresh);
        QCOMPARE(events->state(), fresh ? AppEventsState::fresh(f.nowSeconds()) : sampleState());
        // The next save replaces a damaged file.
        events->launched();
        QCOMPARE(f.make()->state().launches, fresh ? 1 : 4);
    }

    void stateFileHoldsExactlyItsFields_data() {
        QTest::addColumn<QString>("applicationId");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("own id") << "io.voxlin.Voxlin"
                                << "events.io.voxlin.Voxlin.json";
        // An empty application id falls back to a fixed file name.
        QTest::newRow("no id") << ""
                               << "events.voxlin.json";
    }

    void stateFileHoldsExactlyItsFields() {
        QFETCH(QString, applicationId);
        QFETCH(QString, fileName);
        Fixture f;
        f.desktop.bundle.values["CFBundleIdentifier"_L1] = applicationId;
        f.events = f.make();
        QCOMPARE(f.events->filePath(), f.desktop.paths.dataHome() + "/Voxlin/" + fileName);
        f.events->launched();
        QFile file(f.events->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList keys = QJsonDocument::fromJson(file.readAll()).object().keys();
        // Exactly these twelve members, listed sorted because QJsonObject::keys returns them that
        // way.
        QCOMPARE(keys,
                 (QStringList{"accessibilityGranted", "dictationTyped", "drags", "firstLaunchAt",
                              "guideShown", "lastSentAt", "launches", "microphoneDenied",
                              "microphoneGranted", "missedDrags", "queue", "resetUsed"}));
    }

    void failedSaveIsLoggedAndTheStateKept() {
        Fixture f;
        f.auth.setUser(std::nullopt);
        // A file where the folder should be.
        writeFile(f.desktop.paths.dataHome() + "/Voxlin", "x");
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Voxlin: couldn't save events: .+")));
        f.recordNumbered(1, 1);
        QCOMPARE(numbers(f.events->state().queue), QList<int>{1});
    }
};

QTEST_GUILESS_MAIN(AppEventsTest)
#include "tst_appevents.moc"
