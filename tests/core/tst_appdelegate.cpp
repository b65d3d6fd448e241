/*
 * Drives the app controller through a shared fixture whose fakes all write into one log, then
 * checks that log, the sounds played and the simulated desktop after launch, dictation,
 * cancelling, polishing and failures. Time is the simulated desktop's virtual clock: advance and
 * runPosted move it, so timers and posted work run only when a test asks. Each test builds its own
 * fixture, so no state carries from one test to the next.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "ControllerFixture.h"

using Fixture = ControllerFixture;

class AppDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void launchRunsItsStepsInOrder() {
        Fixture f;
        // holdStart leaves the account start pending, so the log can be checked once before and
        // once after finishStart.
        f.account.holdStart = true;
        f.controller.applicationDidFinishLaunching();
        // Without this turn the window and the second permission check would not be in the log
        // yet.
        f.desktop.clock.runPosted();
        QCOMPARE(f.log, (QStringList{
                            "events.launched",
                            "account.configure pk_test_sim io.voxlin.Voxlin",
                            "menu.setUpMainMenu",
                            "menu.setUpMenu",
                            "menu.icon mic.slash",
                            "menu.pending Transcribe 0 saved recordings 0",
                            "menu.permissionItem 0",
                            "watcher.stop",
                            "events.checkPermissions",
                            "menu.icon mic",
                            "caret.prepare org.example.Editor",
                            "account.start",
                            // a turn later: the window, then the microphone's answer
                            "window.show default",
                            "events.checkPermissions",
                        }));
        // The hotkey is live and the catcher installed even though the account has not finished
        // starting.
        QVERIFY(f.controller.hotkeyActive());
        QVERIFY(f.keystrokes.isInstalled());
        f.log.clear();
        // Finishing the account start brings the rest: the started event, sync, the event start
        // and a fresh pending-count line.
        f.account.finishStart();
        QCOMPARE(f.log, (QStringList{"account.started", "sync.start", "events.start",
                                     "menu.pending Transcribe 0 saved recordings 0"}));
    }

    void withoutAccessTheHotkeysWaitForTheGrant() {
        Fixture f;
        // Without accessibility trust, launch shows the permission item, arms the guide, blocks
        // watching and prompts exactly once.
        f.desktop.accessibility.trusted = false;
        f.controller.applicationDidFinishLaunching();
        QVERIFY(f.log.contains("menu.permissionItem 1"));
        QVERIFY(f.log.contains("guide.arm"));
        QVERIFY(f.watchingBlocked);
        QCOMPARE(f.desktop.accessibility.promptCount, 1);
        // Three seconds pass and the hold still starts nothing while access is missing.
        f.desktop.advance(3);
        f.startDictation();
        QVERIFY(!f.controller.isRecording());
        // Alt goes up so the next startDictation begins a fresh hold.
        f.desktop.release(ModifierFlag::Alt);

        f.desktop.accessibility.trusted = true;
        // Once trusted, 1.5 s of virtual time is enough for the controller to notice the grant and
        // turn the hotkeys on.
        f.desktop.advance(1.5);
        QVERIFY(f.controller.hotkeyActive());
        QVERIFY(!f.watchingBlocked);
        QVERIFY(f.log.contains("menu.icon mic"));
        f.startDictation();
        QVERIFY(f.controller.isRecording());
    }

    void holdingAltStartsARecordingWithSoundPillAndLevels() {
        Fixture f;
        f.launch();
        f.startDictation();
        QVERIFY(f.controller.isRecording());
        // Exactly these three lines and nothing more: the permission check, the red icon and a
        // plain pill.
        QCOMPARE(f.log, (QStringList{"events.checkPermissions", "menu.icon mic.fill red",
                                     "overlay.show plain"}));
        QVERIFY(f.recorder.isRecording());
        QVERIFY(f.desktop.tap.isEnabled());
        // One sound, Tink, when the recording starts.
        QCOMPARE(f.desktop.sounds.played, (QList<QPair<QString, double>>{{"Tink", 0.3}}));
        const int before = f.overlay.levels;
        f.speak(1.0);
        // The tolerance of one allows for where the level ticks fall against the start of the
        // second.
        QVERIFY(std::abs(f.overlay.levels - before - 24) <= 1);  // 24 a second
        QVERIFY(f.overlay.lastLevel > 0.1f);
    }

    void shiftReleasedJustBeforeAltFinishesInPromptMode() {
        Fixture f;
        f.launch();
        // Two responses are queued in order: the first answers the transcription upload, the
        // second the prompt rewrite.
        f.service.respond(200, R"({"text":"a haiku about autumn"})");
        f.service.respond(200, R"({"text":"Write a haiku about autumn."})");
        f.startDictation();
        // Shift during the recording switches both the pill and the icon into prompt mode.
        f.desktop.press(ModifierFlag::Shift);
        QVERIFY(f.log.contains("overlay.promptMode 1"));
        QVERIFY(f.log.contains("menu.icon mic.fill blue"));
        f.desktop.typeText("Dear ");
        f.speak(1.0);
        f.desktop.release(ModifierFlag::Shift);
        // Shift came up only 0.05 s before Alt, inside the grace period, so the release still
        // finishes in prompt mode.
        f.desktop.advance(0.05);
        f.log.clear();
        f.desktop.release(ModifierFlag::Alt);
        // At the release itself only the icon changes; nothing else happens in that turn.
        QCOMPARE(f.log, QStringList{"menu.icon mic"});
        QVERIFY(!f.recorder.isRecording());
        QVERIFY(!f.desktop.tap.isEnabled());
        // The upload starts on the next turn; the sound and the pill's word follow it.
        f.desktop.clock.runPosted();
        // Only the first two lines are fixed here; the lines after them follow the service's
        // answers.
        QCOMPARE(f.log.mid(0, 2), (QStringList{"menu.icon mic", "overlay.working Transcribing…"}));
        // Pop after Tink: one sound at the start and one at the end.
        QCOMPARE(f.desktop.sounds.names(), (QStringList{"Tink", "Pop"}));
        const int levels = f.overlay.levels;
        f.desktop.advance(1);
        QCOMPARE(f.overlay.levels, levels);  // the meter stopped
        QVERIFY(f.log.contains("overlay.working Writing prompt…"));
        // The second response's text is typed after the "Dear " typed during the recording.
        QCOMPARE(f.desktop.focusedText, "Dear Write a haiku about autumn.");
        QVERIFY(f.log.contains("events.dictationTyped 1"));
    }

    // Esc reaches the keystroke catcher, which holds the keyboard during a recording.
    void escapeCancelsDeletesTheFileAndTypesTheKeysBack() {
        Fixture f;
        f.launch();
        f.startDictation();
        // The recording file exists as soon as the recording starts.
        QCOMPARE(f.recordingFiles().size(), 1);
        f.desktop.typeText("typed");
        f.log.clear();
        f.desktop.tapKey(KeyCode::Escape);
        // Esc hides the pill at once with no delay, and no other line is logged.
        QCOMPARE(f.log, (QStringList{"menu.icon mic", "overlay.hide 0"}));
        QVERIFY(!f.desktop.tap.isEnabled());
        QCOMPARE(f.recordingFiles(), QStringList());
        // Only the start sound: a cancel plays no end sound.
        QCOMPARE(f.desktop.sounds.names(), QStringList{"Tink"});
        // The keys are typed back once Alt is up: with it down, the paste would be another
        // shortcut.
        QCOMPARE(f.desktop.focusedText, QString());
        f.desktop.release(ModifierFlag::Alt);
        QCOMPARE(f.desktop.focusedText, "typed");
    }

    void signedOutStartShowsTheSignInMessage() {
        Fixture f;
        f.account.signedIn = false;
        f.launch();
        f.startDictation();
        // Signed out, the hold shows the message and opens the home window, with no permission
        // check before them.
        QCOMPARE(f.log,
                 (QStringList{"overlay.message Sign in to Voxlin to dictate", "window.show home"}));
        QVERIFY(f.desktop.sounds.played.isEmpty());
        QVERIFY(!f.controller.isRecording());
    }

    // Each microphone state and the word the blocked event must carry; restricted is reported as
    // denied.
    void microphoneNotAllowed_data() {
        QTest::addColumn<AudioInput::Authorization>("status");
        QTest::addColumn<QString>("word");
        QTest::newRow("not asked") << AudioInput::Authorization::NotDetermined << "not_asked";
        QTest::newRow("denied") << AudioInput::Authorization::Denied << "denied";
        QTest::newRow("restricted") << AudioInput::Authorization::Restricted << "denied";
    }
    void microphoneNotAllowed() {
        QFETCH(AudioInput::Authorization, status);
        QFETCH(QString, word);
        Fixture f;
        f.launch();
        // Changed after launch, so only the dictation start meets the missing permission.
        f.desktop.audio.authorizationState = status;
        f.startDictation();
        QCOMPARE(f.log, (QStringList{"events.checkPermissions", "events.record dictation blocked",
                                     "overlay.message Allow microphone access in Settings"}));
        // The first recorded event is the blocked one; its properties hold the reason and the
        // microphone word.
        const auto properties = f.events.recorded.first().second;
        QCOMPARE(std::get<QString>(properties.value("reason")), QString("no_microphone"));
        QCOMPARE(std::get<QString>(properties.value("microphone")), word);
        // The Microphone settings pane is opened for the user.
        QCOMPARE(f.desktop.workspace.openedPanes,
                 QList<Workspace::SettingsPane>{Workspace::SettingsPane::Microphone});
        QVERIFY(f.desktop.sounds.played.isEmpty());
    }

    // Two ways the start can fail, with the stage and code the failure event must report: a
    // refusing microphone gives code 1 at stage record, a missing folder gives the file open error
    // at stage create.
    void recorderFailure_data() {
        QTest::addColumn<bool>("fileFails");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<double>("code");
        QTest::newRow("the microphone refuses") << false << "record" << 1.0;
        QTest::newRow("no file for the recording")
            << true << "create" << double(QFileDevice::OpenError);
    }
    void recorderFailure() {
        QFETCH(bool, fileFails);
        QFETCH(QString, stage);
        QFETCH(double, code);
        Fixture f;
        f.launch();
        if (fileFails) {
            // A file where the folder should be: creating the recording fails, even for root.
            const QString folder = f.desktop.paths.stateHome();
            QVERIFY(QDir(folder).removeRecursively());
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            f.desktop.audio.refuseStart = true;
        }
        // No device in both rows, so the event must say has_microphone false.
        f.desktop.audio.hasDevice = false;
        f.startDictation();
        // Exactly one message is shown for the failure.
        QCOMPARE(f.messages().size(), 1);
        QVERIFY(!f.controller.isRecording());
        const auto [name, properties] = f.events.recorded.first();
        QCOMPARE(name, AppEventName::recordingFailed);
        QCOMPARE(std::get<QString>(properties.value("reason")), QString("start_failed"));
        QCOMPARE(std::get<QString>(properties.value("stage")), stage);
        QCOMPARE(std::get<double>(properties.value("error_code")), code);
        QCOMPARE(std::get<bool>(properties.value("has_microphone")), false);
        QVERIFY(f.desktop.sounds.played.isEmpty());
        // The recording icon never appeared.
        QVERIFY(!f.log.contains("menu.icon mic.fill red"));
    }

    // With a polish job running, the hold leaves no trace at all, not even the permission check.
    void altWhilePolishingIsIgnoredSilently() {
        Fixture f;
        f.launch();
        f.polisher.running = true;
        f.startDictation();
        QCOMPARE(f.log, QStringList{});
    }

    void noSoundsWhenTurnedOff() {
        Fixture f;
        // playSounds off silences both the start and the end sound.
        f.defaults.setValue("playSounds", false);
        f.launch();
        f.startDictation();
        f.desktop.release(ModifierFlag::Alt);
        QVERIFY(f.desktop.sounds.played.isEmpty());
    }

    void polishHoldGoesToThePolisher() {
        Fixture f;
        f.launch();
        f.desktop.press(ModifierFlag::Control);
        // 0.5 s of Control passes the hold delay and starts the polisher in plain mode.
        f.desktop.advance(0.5);
        QVERIFY(f.log.contains("polisher.start 0"));
        QVERIFY(f.polisher.running);
        f.log.clear();
        f.desktop.press(ModifierFlag::Shift);
        // Shift during the polish sets prompt mode on the polisher first, then cancels its
        // request.
        QCOMPARE(f.log, (QStringList{"polisher.promptMode 1", "polisher.cancelRequest"}));
        // Releasing both keys ends the hold and cancels the polisher.
        f.desktop.release(ModifierFlag::Control | ModifierFlag::Shift);
        QVERIFY(f.log.contains("polisher.cancel"));
    }

    void polishWhileSignedOutIsRefusedWithAMessage() {
        Fixture f;
        f.account.signedIn = false;
        f.launch();
        f.desktop.press(ModifierFlag::Control);
        f.desktop.advance(0.5);
        // The start is still attempted and logged first; the sign-in message and the home window
        // follow it.
        QCOMPARE(f.log, (QStringList{"polisher.start 0",
                                     "overlay.message Sign in to Voxlin to polish text",
                                     "window.show home"}));
    }

    void polisherCallbacks() {
        Fixture f;
        f.launch();
        // The polisher's signals are emitted directly to check how the controller answers each
        // one.
        emit f.polisher.soundWanted("Tink");
        QCOMPARE(f.desktop.sounds.names(), QStringList{"Tink"});
        // Polished text becomes the last transcript and enables Copy Last.
        emit f.polisher.polished("Better text.");
        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>("Better text."));
        QVERIFY(f.log.contains("menu.enableCopyLast"));
        f.log.clear();
        // A 500 error is met with silence, while a 401 refreshes the account and opens the account
        // window.
        emit f.polisher.failed(Error{"Voxlin", 500, "Server error"});
        QCOMPARE(f.log, QStringList{});
        emit f.polisher.failed(Error{"Voxlin", 401, "Sign in"});
        QCOMPARE(f.log, (QStringList{"account.refresh", "window.show account"}));
    }

    void noPolishWhileRecording() {
        Fixture f;
        f.launch();
        f.startDictation();
        f.log.clear();
        // While recording, the polish start is refused outright and logs nothing.
        QVERIFY(!f.controller.hotkey().onPolishStart(false));
        QCOMPARE(f.log, QStringList{});
    }

    void activationsAndTranscribeNowReachTheController() {
        Fixture f;
        f.launch();
        f.desktop.workspace.activate({"org.example.Browser", 3000, "Browser"});
        // Three calls in a row: another app's activation, a transcribe-now retry and an activation
        // of this app's own window; the log must hold exactly these four lines in this order, so
        // the own activation prepares no caret.
        f.controller.retryPending(true);
        f.desktop.workspace.activate(f.desktop.workspace.self);
        QCOMPARE(f.log, (QStringList{"caret.prepare org.example.Browser",
                                     "menu.pending Transcribe 0 saved recordings 0",
                                     "events.checkPermissions", "account.refresh"}));
    }
};

QTEST_GUILESS_MAIN(AppDelegateTest)
#include "tst_appdelegate.moc"
