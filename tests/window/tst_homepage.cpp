/*
 * Tests HomePageModel on a simulated desktop and a SimClock, with fake auth and settings service
 * behind a real Backend, AccountStore, Profile and PendingRecordings. Fixture builds that chain in
 * member order, starting at a chosen local time. Time moves only when a test advances the clock.
 * Between appear and disappear, the page reads permissions and pending recordings every 1.5 s and
 * runs the try-it demo loop, so tests advance past those intervals before checking. Off screen,
 * the page schedules no timers and its values stay as they were.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "FakeAuthSession.h"
#include "FakeSettingsService.h"
#include "core/PendingRecordings.h"
#include "platform/sim/SimDesktop.h"
#include "service/AccountStore.h"
#include "service/Backend.h"
#include "window/models/Profile.h"
#include "window/pages/HomePageModel.h"

namespace {

// Copies the fake user "ada" and sets the first name; an empty name gives a greeting without one.
AuthUser ada(const QString& firstName) {
    AuthUser user = FakeAuthSession::user(QStringLiteral("ada"));
    user.firstName = firstName;
    return user;
}

// The page over a simulated desktop whose wall clock starts at the given local time.
struct Fixture {
    // Members are constructed in declaration order and each default initializer uses the ones
    // above it: service needs clock, backend needs service and auth, and page comes last. clock
    // and auth are initialized from the constructor's arguments.
    SimDesktop desktop;
    SimClock clock;
    FakeAuthSession auth;
    FakeSettingsService service{clock};
    Backend backend{service, auth, desktop.bundle, QStringLiteral("6.1.0")};
    AccountStore store{backend, auth, clock, desktop.bundle};
    Profile profile{auth, store};
    PendingRecordings pending{desktop.paths, clock};
    HomePageModel page{clock, desktop.accessibility, desktop.audio, pending, store, profile};

    explicit Fixture(QTime localTime = QTime(9, 0), const QString& firstName = {})
        : clock(QDateTime(QDate(2026, 1, 5), localTime, Qt::LocalTime)), auth(ada(firstName)) {}

    void saveRecording() {
        // The pre-increment gives each file its own number: voxlin-1.wav, voxlin-2.wav and so on.
        const QString path =
            desktop.paths.temporaryDirectory() + QStringLiteral("/voxlin-%1.wav").arg(++m_saved);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.close();
        clock.advance(0.001);  // distinct names
        QVERIFY(pending.save(path, false));
    }

private:
    int m_saved = 0;
};

}  // namespace

class HomePageTest : public QObject {
    Q_OBJECT
private slots:
    void greeting_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("greeting");
        // The boundaries are: evening before 05:00 and from 18:00, morning from 05:00, afternoon
        // from 12:00.
        QTest::newRow("midnight") << QTime(0, 0) << ""
                                  << "Good evening";
        QTest::newRow("04:59") << QTime(4, 59, 59) << ""
                               << "Good evening";
        QTest::newRow("05:00") << QTime(5, 0) << ""
                               << "Good morning";
        QTest::newRow("11:59") << QTime(11, 59, 59) << ""
                               << "Good morning";
        QTest::newRow("12:00") << QTime(12, 0) << ""
                               << "Good afternoon";
        QTest::newRow("17:59") << QTime(17, 59, 59) << ""
                               << "Good afternoon";
        QTest::newRow("18:00") << QTime(18, 0) << ""
                               << "Good evening";
        QTest::newRow("23:59") << QTime(23, 59, 59) << ""
                               << "Good evening";
        QTest::newRow("with a first name") << QTime(9, 0) << "Ada"
                                           << "Good morning, Ada";
    }

    void greeting() {
        QFETCH(QTime, time);
        QFETCH(QString, firstName);
        QFETCH(QString, greeting);
        Fixture f(time, firstName);
        // The greeting is read without appear, so it does not depend on the page being on screen.
        QCOMPARE(f.page.greeting(), greeting);
    }

    void greetingFollowsTheHourAndTheName() {
        Fixture f(QTime(4, 59, 59));
        f.page.appear();
        QCOMPARE(f.page.greeting(), "Good evening");
        // Starting at 04:59:59, 1.5 s later is past 05:00, so the greeting turns to morning.
        f.clock.advance(1.5);
        QCOMPARE(f.page.greeting(), "Good morning");
        QSignalSpy changed(&f.page, &HomePageModel::greetingChanged);
        f.auth.setUser(ada(QStringLiteral("Ada")));
        QCOMPARE(f.page.greeting(), "Good morning, Ada");
        // Changing the signed-in user's name emits greetingChanged exactly once.
        QCOMPARE(changed.size(), 1);
        f.page.disappear();
    }

    void setupRowsFollowThePermissionsWhileOnScreen() {
        Fixture f;
        f.desktop.accessibility.trusted = false;
        f.desktop.audio.authorizationState = AudioInput::Authorization::NotDetermined;
        f.page.appear();
        QVERIFY(!f.page.ready());
        QCOMPARE(f.page.microphoneAction(), "Allow");

        f.desktop.audio.authorizationState = AudioInput::Authorization::Denied;
        f.desktop.accessibility.trusted = true;
        // The permissions are read 1.5 s after appear and not before: at 1.49 s the old state
        // still shows, and at 1.50 s the new one does.
        f.clock.advance(1.49);
        QVERIFY(!f.page.hasAccessibility());
        f.clock.advance(0.01);
        QVERIFY(f.page.hasAccessibility());
        // NotDetermined offers "Allow", while Denied offers "Open Settings".
        QCOMPARE(f.page.microphoneAction(), "Open Settings");
        QVERIFY(!f.page.ready());

        f.desktop.audio.authorizationState = AudioInput::Authorization::Authorized;
        f.clock.advance(1.5);
        QVERIFY(f.page.ready());

        // Off screen nothing is read.
        f.page.disappear();
        // After disappear, the revoked trust is never read: ready stays true and no timer is left
        // scheduled.
        f.desktop.accessibility.trusted = false;
        f.clock.advance(3);
        QVERIFY(f.page.ready());
        QCOMPARE(f.clock.scheduledTimers(), 0);
    }

    void buttonsAskOthers() {
        Fixture f;
        QSignalSpy accessibility(&f.page, &HomePageModel::fixAccessibilityRequested);
        QSignalSpy microphone(&f.page, &HomePageModel::fixMicrophoneRequested);
        QSignalSpy transcribe(&f.page, &HomePageModel::transcribeNowRequested);
        // These calls only emit their request signals, one each.
        f.page.fixAccessibility();
        f.page.fixMicrophone();
        f.page.transcribeNow();
        QCOMPARE(accessibility.size(), 1);
        QCOMPARE(microphone.size(), 1);
        QCOMPARE(transcribe.size(), 1);
    }

    void pendingCount() {
        Fixture f;
        f.page.appear();
        QCOMPARE(f.page.pending(), 0);
        f.saveRecording();
        // Counts update on the 1.5 s read, not at the moment of saving.
        f.clock.advance(1.5);
        QCOMPARE(f.page.pendingTitle(), "1 recording is waiting");
        f.saveRecording();
        f.saveRecording();
        f.clock.advance(1.5);
        QCOMPARE(f.page.pending(), 3);
        QCOMPARE(f.page.pendingTitle(), "3 recordings are waiting");
        QCOMPARE(f.page.failedNote(), QString());
        // One refused for good is counted apart, with where it is kept.
        QVERIFY(f.pending.setAside(f.pending.all().first()));
        f.clock.advance(1.5);
        QCOMPARE(f.page.pending(), 2);
        QCOMPARE(f.page.failed(), 1);
        QCOMPARE(f.page.failedNote(),
                 "1 saved recording couldn't be transcribed at all; it is "
                 "kept in " +
                     f.pending.failedFolder() + ".");
        f.page.disappear();
    }

    void accountErrorOnlyWithoutARecord() {
        Fixture f;
        QVERIFY(!f.page.showsAccountError());
        // Status 503 becomes the text "Service unavailable"; advance(0) is needed before the error
        // shows, because the retry does not complete inside retryAccount.
        f.service.accountStatus = 503;
        QSignalSpy changed(&f.page, &HomePageModel::accountErrorChanged);
        f.page.retryAccount();
        f.clock.advance(0);
        QVERIFY(f.page.showsAccountError());
        QCOMPARE(f.page.accountError(), "Service unavailable");
        QVERIFY(changed.size() >= 1);
        f.service.accountStatus = 200;
        f.page.retryAccount();
        f.clock.advance(0);
        // A successful retry clears the error.
        QVERIFY(!f.page.showsAccountError());
    }

    void tryItLoop_data() {
        QTest::addColumn<double>("at");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("caretOn");
        QTest::addColumn<int>("sample");
        // Two blinks (2 s), listening 2.6 s, working 1 s, four blinks (4 s): 9.6 s a cycle.
        QTest::newRow("start") << 0.0 << "idle" << true << 0;
        QTest::newRow("first flip") << 0.51 << "idle" << false << 0;
        QTest::newRow("back on") << 1.01 << "idle" << true << 0;
        QTest::newRow("before listening") << 1.99 << "idle" << false << 0;
        // Each row sits 10 ms past or before a boundary so that it falls clearly on one side of
        // it.
        QTest::newRow("listening") << 2.01 << "listening" << true << 0;
        QTest::newRow("end of listening") << 4.59 << "listening" << true << 0;
        QTest::newRow("working") << 4.61 << "working" << true << 0;
        QTest::newRow("typed") << 5.61 << "typed" << true << 0;
        QTest::newRow("typed, caret off") << 6.11 << "typed" << false << 0;
        QTest::newRow("end of typed") << 9.59 << "typed" << false << 0;
        QTest::newRow("next sample") << 9.61 << "idle" << true << 1;
        QTest::newRow("second cycle listening") << 11.61 << "listening" << true << 1;
        QTest::newRow("third sample") << 19.21 << "idle" << true << 2;
        // 28.81 s is 3 × 9.6 s plus 10 ms, so after three samples (0, 1, 2) the loop returns to
        // the first.
        QTest::newRow("back to the first") << 28.81 << "idle" << true << 0;
    }

    void tryItLoop() {
        QFETCH(double, at);
        QFETCH(QString, step);
        QFETCH(bool, caretOn);
        QFETCH(int, sample);
        Fixture f;
        f.page.appear();
        f.clock.advance(at);
        const TryItCardModel& card = *f.page.tryIt();
        QCOMPARE(card.stepName(), step);
        QCOMPARE(card.caretOn(), caretOn);
        QCOMPARE(card.sample(), sample);
        f.page.disappear();
    }

    void tryItStopsOffScreenAndStartsFreshOnReturn() {
        Fixture f;
        f.page.appear();
        // 12 s falls in the second cycle; after disappear the step stays frozen through 30 s more
        // of clock time.
        f.clock.advance(12);
        f.page.disappear();
        const QString step = f.page.tryIt()->stepName();
        f.clock.advance(30);
        QCOMPARE(f.page.tryIt()->stepName(), step);
        f.page.setDemoPrompt(true);
        // Coming back on screen restarts at sample 0 in idle and turns the demo prompt off.
        f.page.appear();
        QCOMPARE(f.page.tryIt()->sample(), 0);
        QCOMPARE(f.page.tryIt()->stepName(), "idle");
        QVERIFY(!f.page.demoPrompt());
        f.page.disappear();
    }

    void hoveringThePromptTileSwitchesTheSentenceAtOnce() {
        Fixture f;
        f.page.appear();
        // 5.61 s is inside the first sample's typed step.
        f.clock.advance(5.61);
        TryItCardModel& card = *f.page.tryIt();
        QCOMPARE(card.stepName(), "typed");
        QCOMPARE(card.sampleText(), "Can we move the call to 3pm tomorrow?");
        QCOMPARE(card.workingText(), "Polishing…");
        QSignalSpy text(&card, &TryItCardModel::sampleTextChanged);
        // Turning the prompt on swaps both texts at once, with a single sampleTextChanged and no
        // change of step.
        f.page.setDemoPrompt(true);
        QCOMPARE(text.size(), 1);
        QCOMPARE(card.sampleText(),
                 "Write a short, friendly reply that moves our call to 3pm tomorrow.");
        QCOMPARE(card.workingText(), "Writing prompt…");
        QCOMPARE(card.stepName(), "typed");
        f.page.disappear();
    }

    void textsUseThisDesktopsKeys() {
        Fixture f;
        // The key names (Alt, Ctrl) come from the simulated desktop.
        QCOMPARE(f.page.subtitle(), "Hold Alt in any app and start talking.");
        QCOMPARE(f.page.accessibilitySubtitle(),
                 "Lets Voxlin notice Alt and Ctrl, read the text you select and type for you.");
        // There are five tiles; only the second, Alt and Shift, previews the prompt.
        const QVariantList tiles = f.page.shortcuts();
        QCOMPARE(tiles.size(), 5);
        QCOMPARE(tiles.at(1).toMap().value("keys").toStringList(), (QStringList{"Alt", "Shift"}));
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles.at(i).toMap().value("previewsPrompt").toBool(), i == 1);
        }
        QCOMPARE(tiles.at(3).toMap().value("text").toString(),
                 "Select your text and hold Ctrl. It's tidied up right where it is.");
    }

    void aDesktopsOwnWayToGiveAccessReplacesTheSettingsWords() {
        Fixture f;
        f.desktop.accessibility.advice = QStringLiteral("Join the input group.");
        // Desktop advice replaces the whole accessibility subtitle.
        QCOMPARE(f.page.accessibilitySubtitle(), QStringLiteral("Join the input group."));
    }
};

// Only a QCoreApplication is made, as no window is drawn.
QTEST_GUILESS_MAIN(HomePageTest)
#include "tst_homepage.moc"
