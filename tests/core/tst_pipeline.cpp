/*
 * Tests the dictation path from start to finish through ControllerFixture. Recording starts with
 * an Alt hold or the controller's toggle and start calls, simulated audio is fed in, and a release
 * or stop ends it. On the next turn of the event loop the WAV goes to /transcribe and, when a
 * rewrite applies, to /cleanup. The text is then pasted into the window where the hold ended, with
 * the keys typed during the hold ahead of it, and the user's clipboard is put back afterwards.
 * Further cases cover recordings thrown away as empty or cancelled, desktop shortcuts that win
 * over recording, overlapping dictations, and failures that save the recording for later. Each
 * case is checked against the events, log, sounds and pill messages it produces.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "ControllerFixture.h"
#include "ErrorPrinting.h"

namespace {

// A square wave whose level stays under the speech threshold but well above no signal.
constexpr double nearSilence = 184.0 / 32767;  // about -45 dB, level 0.1

}  // namespace

class PipelineTest : public QObject {
    Q_OBJECT
private slots:
    // Keys typed during the hold are held back and put ahead of the text. A word gets a space
    // before the text unless it already ends in one, and Return becomes a newline.
    void typedKeysGoAheadOfTheDictation_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pressReturn");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("nothing typed") << "" << false << "hello";
        QTest::newRow("a word") << "Dear" << false << "Dear hello";
        QTest::newRow("a word and Return") << "Dear" << true << "Dear\nhello";
        QTest::newRow("ending in a space") << "Dear " << false << "Dear hello";
    }
    void typedKeysGoAheadOfTheDictation() {
        QFETCH(QString, typed);
        QFETCH(bool, pressReturn);
        QFETCH(QString, inserted);
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        // Two items, one with two types, so restoring the clipboard must bring back everything,
        // not just plain text.
        const QList<PasteboardItem> clipboard{
            {{{"text/html", "<b>kept</b>"}, {"text/plain;charset=utf-8", "kept"}}},
            {{{"image/png", QByteArray("\x89PNG\r\n\x1a\n", 8)}}},
        };
        f.desktop.pasteboard.copyFromOtherApplication(clipboard);
        f.answer("hello");

        f.startDictation();
        f.desktop.typeText(typed);
        if (pressReturn) {
            f.desktop.tapKey(KeyCode::Return);
        }
        f.speak(1.0);
        f.release();
        QVERIFY(!f.controller.isRecording());
        QVERIFY(f.service.requests().isEmpty());  // the task starts on the next turn
        // The typed keys are not yet back in the window either.
        QCOMPARE(f.desktop.focusedText, QString());

        f.desktop.clock.runPosted();
        QCOMPARE(f.desktop.focusedText, inserted);
        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>(inserted));
        QCOMPARE(f.desktop.sounds.names(), (QStringList{"Tink", "Pop"}));
        QCOMPARE(f.requestPaths(), QStringList{"/transcribe"});
        const HttpRequest& request = f.service.requests().first();
        // A 44-byte WAV header plus one second of 16000 two-byte samples: 32044 bytes.
        QCOMPARE(request.body->size(), 44 + 16000 * 2);  // the whole WAV file
        // The recording file is deleted once its text is out.
        QVERIFY(f.recordingFiles().isEmpty());
        // The user's clipboard returns 0.6 s after the paste: at 0.59 s it still differs, at 0.60
        // s it is the original.
        f.desktop.advance(0.59);
        QVERIFY(f.desktop.pasteboard.items() != clipboard);
        f.desktop.advance(0.01);
        QCOMPARE(f.desktop.pasteboard.items(), clipboard);
    }

    // The query names the cleanup model only when a rewrite follows, and prompt mode always
    // rewrites. With the extended model, the account refresh comes after the rewrite instead of
    // after the transcript.
    void rewriteFollowsPromptModeAndCleanup_data() {
        QTest::addColumn<bool>("promptMode");
        QTest::addColumn<bool>("cleanup");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("mode");  // of the rewrite; empty: none
        QTest::addColumn<QStringList>("steps");
        const QString plain = "language=de&keyterms=Voxlin&keyterms=Qt%20Quick";
        const QString withModel = "language=de&cleanupModel=%1&keyterms=Voxlin&keyterms=Qt%20Quick";
        QTest::newRow("dictation without cleanup")
            << false << false << "standard" << plain << ""
            << QStringList{"overlay.working Transcribing…", "account.refresh", "overlay.hide 0"};
        QTest::newRow("dictation with cleanup")
            << false << true << "standard" << withModel.arg("standard") << "cleanup"
            << QStringList{"overlay.working Transcribing…", "account.refresh",
                           "overlay.working Polishing…", "overlay.hide 0"};
        QTest::newRow("prompt without cleanup")
            << true << false << "standard" << withModel.arg("standard") << "prompt"
            << QStringList{"overlay.working Transcribing…", "account.refresh",
                           "overlay.working Writing prompt…", "overlay.hide 0"};
        QTest::newRow("extended cleanup: the account reloads after the rewrite")
            << false << true << "extended" << withModel.arg("extended") << "cleanup"
            << QStringList{"overlay.working Transcribing…", "overlay.working Polishing…",
                           "account.refresh", "overlay.hide 0"};
        QTest::newRow("extended model without cleanup")
            << false << false << "extended" << plain << ""
            << QStringList{"overlay.working Transcribing…", "account.refresh", "overlay.hide 0"};
    }
    void rewriteFollowsPromptModeAndCleanup() {
        QFETCH(bool, promptMode);
        QFETCH(bool, cleanup);
        QFETCH(QString, model);
        QFETCH(QString, query);
        QFETCH(QString, mode);
        QFETCH(QStringList, steps);
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", cleanup);
        f.defaults.setValue("cleanupModel", model);
        f.defaults.setValue("languageCode", "de");
        f.defaults.setValue("keywords", "Voxlin, Qt Quick");
        f.launch();
        f.answer("hello");
        if (!mode.isEmpty()) {
            f.answer("Rewritten.");
        }
        f.startDictation(promptMode);
        f.speak(1.0);
        // Cleared before the release, so the log holds only the steps that follow it.
        f.log.clear();
        f.release();
        f.desktop.clock.runPosted();

        // Fully encoded, so the space in "Qt Quick" appears as %20. The comma-separated keywords
        // become separate keyterms.
        QCOMPARE(f.service.requests().first().url.query(QUrl::FullyEncoded), query);
        QCOMPARE(f.desktop.focusedText, QString(mode.isEmpty() ? "hello" : "Rewritten."));
        if (mode.isEmpty()) {
            QCOMPARE(f.requestPaths(), QStringList{"/transcribe"});
        } else {
            QCOMPARE(f.requestPaths(), (QStringList{"/transcribe", "/cleanup"}));
            QCOMPARE(
                f.body(1),
                (QJsonObject{
                    {"text", "hello"}, {"mode", mode}, {"source", "dictation"}, {"model", model}}));
        }
        // The icon goes back first, then the row's steps, then enabling Copy last and the typed
        // event with the mode.
        const QStringList expected =
            QStringList{"menu.icon mic"} + steps +
            QStringList{"menu.enableCopyLast", QString("events.dictationTyped %1").arg(promptMode)};
        QCOMPARE(f.log, expected);
    }

    void anEmptyTranscriptTypesOnlyTheKeys() {
        ControllerFixture f;
        f.launch();
        // An empty transcript leaves only the typed keys to restore: no Copy last entry, but the
        // pill is still hidden and the file still deleted.
        f.answer("");
        f.dictate("ab");
        QCOMPARE(f.desktop.focusedText, QString("ab"));
        QCOMPARE(f.requestPaths(), QStringList{"/transcribe"});
        QVERIFY(f.log.contains("overlay.hide 0"));
        QVERIFY(!f.log.contains("menu.enableCopyLast"));
        QVERIFY(f.recordingFiles().isEmpty());
    }

    void aFailedRewriteInsertsTheTranscript_data() {
        QTest::addColumn<bool>("promptMode");
        QTest::addColumn<QString>("message");
        // The message depends on the mode, and the service's error text follows it.
        QTest::newRow("prompt") << true << "Inserted as spoken. Rewriting is down";
        QTest::newRow("cleanup") << false << "Inserted unpolished. Rewriting is down";
    }
    void aFailedRewriteInsertsTheTranscript() {
        QFETCH(bool, promptMode);
        QFETCH(QString, message);
        ControllerFixture f;
        f.launch();
        f.answer("make it shorter");
        f.service.respond(500, R"({"error":"Rewriting is down"})");
        f.dictate("", promptMode);
        QCOMPARE(f.desktop.focusedText, QString("make it shorter"));
        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>("make it shorter"));
        QCOMPARE(f.messages(), QStringList{message});
        // The message is the last thing logged, so nothing hides it afterwards.
        QCOMPARE(f.log.indexOf("overlay.message " + message), f.log.size() - 1);
    }

    void aTextThatCouldNotBePastedIsKeptAndReported() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        f.answer("kept for the user");
        // The paste keystroke is refused, so nothing reaches the window.
        f.desktop.keys.refuse = true;
        f.dictate();
        QCOMPARE(f.desktop.focusedText, QString());
        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>("kept for the user"));
        QCOMPARE(f.messages(), QStringList{"Couldn't paste the text. Copy it with “Copy last "
                                           "transcription” in the menu."});
        f.desktop.advance(1);
        // The text is left on the clipboard instead of the user's own being restored.
        QCOMPARE(f.desktop.pasteboard.string(), std::optional<QString>("kept for the user"));
    }

    // The text goes to the window in front as the hold ends, or to none: switched away while
    // it was on its way (to a terminal, where its newline would run a command), it waits on
    // the clipboard instead.
    void aTextGoesOnlyToTheWindowWhereTheHoldEnded_data() {
        // When true, windows are told apart by focusedWindowId; when false, the test switches the
        // active application instead.
        QTest::addColumn<bool>("sameWindow");
        QTest::addColumn<bool>("windowsNamed");
        QTest::addColumn<bool>("promptMode");
        QTest::addColumn<QString>("message");
        QTest::newRow("still there") << true << true << false << QString();
        QTest::newRow("another window")
            << false << true << false << "Text copied. Paste it with Ctrl+V.";
        QTest::newRow("another application, windows unnamed")
            << false << false << false << "Text copied. Paste it with Ctrl+V.";
        QTest::newRow("prompt") << false << true << true << "Prompt copied. Paste it with Ctrl+V.";
    }
    void aTextGoesOnlyToTheWindowWhereTheHoldEnded() {
        QFETCH(bool, sameWindow);
        QFETCH(bool, windowsNamed);
        QFETCH(bool, promptMode);
        QFETCH(QString, message);
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        f.desktop.pasteboard.setString("the user's own");
        if (windowsNamed) {
            f.desktop.workspace.focusedWindowId = 1;
        }
        // In prompt mode the rewrite is queued with the same text, so every row checks one result.
        f.answer("ls\nrm -r notes");
        if (promptMode) {
            f.answer("ls\nrm -r notes");
        }
        f.startDictation(promptMode);
        f.speak(1.0);
        f.release();
        if (!sameWindow) {
            if (windowsNamed) {
                // The focus moves after the release but before the transcript arrives.
                f.desktop.workspace.focusedWindowId = 2;
            } else {
                f.desktop.workspace.activate({"org.example.Terminal", 4242, "Terminal"});
            }
        }
        f.desktop.clock.runPosted();
        // Runs the posted task and lets the reply and the clipboard restore delay pass.
        f.desktop.advance(1);

        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>("ls\nrm -r notes"));
        if (sameWindow) {
            QCOMPARE(f.desktop.focusedText, QString("ls\nrm -r notes"));
            // In the same window the user's clipboard is back in place.
            QCOMPARE(f.desktop.pasteboard.string(), std::optional<QString>("the user's own"));
            QCOMPARE(f.messages(), QStringList());
            return;
        }
        QCOMPARE(f.desktop.focusedText, QString());
        QCOMPARE(f.messages(), QStringList{message});
        // Left for the user, and kept out of clipboard histories like a pasted text.
        const QList<PasteboardItem> items = f.desktop.pasteboard.items();
        // The text is the only clipboard item, so the user's own is gone and only the dictation
        // waits there.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().representations,
                 (QList<QPair<QString, QByteArray>>{{PasteboardType::plainText, "ls\nrm -r notes"},
                                                    {PasteboardType::transient, "secret"}}));
    }

    // Rows sit on either side of the cut-offs. 0.3 s of audio gives no event on a 0.5 s tap but
    // no_audio on a 1.24 s hold, which is reported as 1.2. Near-silence gives no event at 2 s and
    // too_quiet at 5 s. One step of amplitude counts as no signal while two do not, and under a
    // second of silence gives no event.
    void emptyRecordingsAreThrownAway_data() {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("seconds");  // of audio
        QTest::addColumn<double>("held");     // from the start of the recording to the release
        QTest::addColumn<QString>("reason");  // empty: no event
        QTest::addColumn<double>("heldSeconds");
        QTest::addColumn<double>("peakLevel");
        QTest::newRow("a brief tap") << 0.5 << 0.3 << 0.5 << "" << 0.0 << 0.0;
        QTest::newRow("short audio, held a while")
            << 0.5 << 0.3 << 1.24 << "no_audio" << 1.2 << 0.88;
        QTest::newRow("two seconds of near-silence")
            << nearSilence << 2.0 << 2.0 << "" << 0.0 << 0.0;
        QTest::newRow("five seconds of near-silence")
            << nearSilence << 5.0 << 5.0 << "too_quiet" << 5.0 << 0.1;
        QTest::newRow("silence") << 0.0 << 1.5 << 1.5 << "no_signal" << 1.5 << 0.0;
        QTest::newRow("one step of signal, -90.3 dB")
            << 1.0 / 32767 << 1.5 << 1.5 << "no_signal" << 1.5 << 0.0;
        QTest::newRow("two steps of signal, -84.3 dB")
            << 2.0 / 32767 << 1.5 << 1.5 << "" << 0.0 << 0.0;
        QTest::newRow("under a second of silence") << 0.0 << 0.9 << 0.9 << "" << 0.0 << 0.0;
    }
    void emptyRecordingsAreThrownAway() {
        QFETCH(double, amplitude);
        QFETCH(double, seconds);
        QFETCH(double, held);
        QFETCH(QString, reason);
        QFETCH(double, heldSeconds);
        QFETCH(double, peakLevel);
        ControllerFixture f;
        f.launch();
        f.startDictation();
        // Typed keys are restored whatever the reason the recording is dropped.
        f.desktop.typeText("ab");
        f.desktop.audio.feedTone(amplitude, seconds);
        f.desktop.advance(held);
        f.release();
        f.desktop.clock.runPosted();

        QVERIFY(f.service.requests().isEmpty());
        QVERIFY(f.recordingFiles().isEmpty());
        QVERIFY(f.log.contains("overlay.hide 0"));
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.desktop.focusedText, QString("ab"));
        // Both the start and end sounds play even though the recording is discarded.
        QCOMPARE(f.desktop.sounds.names(), (QStringList{"Tink", "Pop"}));
        const auto failures = f.events.named(AppEventName::recordingFailed);
        if (reason.isEmpty()) {
            QVERIFY(failures.isEmpty());
            return;
        }
        QCOMPARE(failures.size(), 1);
        QCOMPARE(std::get<QString>(eventValue(failures[0], "reason")), reason);
        QCOMPARE(std::get<double>(eventValue(failures[0], "held_seconds")), heldSeconds);
        QCOMPARE(std::get<double>(eventValue(failures[0], "peak_level")), peakLevel);
    }

    void escapeThrowsTheRecordingAway() {
        ControllerFixture f;
        f.launch();
        f.startDictation();
        f.desktop.typeText("ab");
        f.speak(1.0);
        // Escape stops the recording at once while Alt is still held.
        f.desktop.tapKey(KeyCode::Escape);
        QVERIFY(!f.controller.isRecording());
        // Alt is still down, however long: the keys are typed back once it goes up.
        f.desktop.advance(5);
        QCOMPARE(f.desktop.focusedText, QString());
        f.release();
        // Only the typed keys come back; the audio is dropped, and only the start sound played.
        QCOMPARE(f.desktop.focusedText, QString("ab"));
        f.desktop.advance(1);
        QVERIFY(f.recordingFiles().isEmpty());
        QVERIFY(f.service.requests().isEmpty());
        QCOMPARE(f.desktop.sounds.names(), QStringList{"Tink"});
    }

    // A quick Tab comes before any recording has started; after 0.6 s one has started and is
    // dropped.
    void aDesktopShortcutWinsOverTheRecording_data() {
        QTest::addColumn<double>("held");  // before Tab, from the press of Alt
        QTest::addColumn<bool>("recorded");
        QTest::newRow("quick Alt+Tab") << 0.05 << false;
        QTest::newRow("Alt held a while first") << 0.6 << true;
    }
    void aDesktopShortcutWinsOverTheRecording() {
        QFETCH(double, held);
        QFETCH(bool, recorded);
        ControllerFixture f;
        f.launch();
        f.desktop.press(ModifierFlag::Alt);
        f.desktop.audio.feedTone(0.5, held);
        f.desktop.advance(held);
        QCOMPARE(f.controller.isRecording(), recorded);
        // Tab goes through to the window manager instead of into the recording.
        f.desktop.tapKey(KeyCode::Tab, "\t");
        // The window manager got its Alt+Tab; the recording ended as if never started.
        QCOMPARE(f.desktop.shortcutsActed.size(), 1);
        QVERIFY(!f.controller.isRecording());
        // The key tap is off, so the keyboard is no longer caught.
        QVERIFY(!f.desktop.tap.isEnabled());
        f.desktop.advance(1);
        f.release();
        f.desktop.advance(1);
        QCOMPARE(f.desktop.focusedText, QString());
        // Nothing is posted back, not even keys, and the controller ends idle.
        QVERIFY(f.desktop.keys.posted.isEmpty());
        QVERIFY(f.service.requests().isEmpty());
        QVERIFY(f.recordingFiles().isEmpty());
        QVERIFY(f.messages().isEmpty());
        // The start sound plays only if recording had begun.
        QCOMPARE(f.desktop.sounds.names(), recorded ? QStringList{"Tink"} : QStringList{});
        QCOMPARE(f.controller.state(), DictationState::idle);
    }

    void dictationsOverlap() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        // Two-second replies make the first transcription last into the second recording.
        f.transport.delay = 2;
        f.answer("one");
        f.answer("two");
        f.startDictation();
        f.speak(1.0);
        f.release();
        // The second recording runs while the first is being transcribed. The first text is
        // ready in the middle of it, while the keyboard is caught and Alt is down, where no
        // paste could land: it waits and lands when the user lets go, ahead of the second.
        f.startDictation();
        QVERIFY(f.controller.isRecording());
        f.log.clear();
        f.speak(1.0);
        QCOMPARE(f.desktop.focusedText, QString());
        f.speak(1.0);
        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>("one"));
        QCOMPARE(f.desktop.focusedText, QString());
        QVERIFY(f.desktop.keys.posted.isEmpty());
        QVERIFY(f.controller.isRecording());
        // The first recording stays on disk until its text is out, beside the second.
        QCOMPARE(f.recordingFiles().size(), 2);
        // The pill stays the second recording's: the first dictation neither hid nor replaced
        // it.
        QVERIFY2(!f.log.filter(QRegularExpression("^overlay\\.(hide|working|message)")).size(),
                 qPrintable(f.log.join(", ")));
        QCOMPARE(f.controller.state(), DictationState::recording);
        f.release();
        // On release the waiting first text lands and its file goes, leaving the second
        // recording's file.
        QCOMPARE(f.desktop.focusedText, QString("one"));
        QCOMPARE(f.recordingFiles().size(), 1);
        QCOMPARE(f.controller.state(), DictationState::working);
        f.desktop.advance(2);
        QCOMPARE(f.controller.state(), DictationState::idle);
        // The second text is appended straight after the first, with no separator.
        QCOMPARE(f.desktop.focusedText, QString("onetwo"));
        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>("two"));
        QCOMPARE(f.requestPaths(), (QStringList{"/transcribe", "/transcribe"}));
        QVERIFY(f.recordingFiles().isEmpty());
    }

    void controlsDictateWithoutAHold() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        // Records each state change; toggling on and off gives recording, working, idle.
        QSignalSpy states(&f.controller, &AppDelegate::stateChanged);
        f.answer("by key binding");
        f.controller.toggleDictation();
        QVERIFY(f.controller.isRecording());
        f.controller.startDictation();  // already recording: nothing more
        f.speak(1.0);
        f.controller.toggleDictation();
        QVERIFY(!f.controller.isRecording());
        f.desktop.advance(1);
        QCOMPARE(f.desktop.focusedText, QString("by key binding"));
        QCOMPARE(states.size(), 3);
        QCOMPARE(states.at(0).at(0).value<DictationState>(), DictationState::recording);
        QCOMPARE(states.at(1).at(0).value<DictationState>(), DictationState::working);
        QCOMPARE(states.at(2).at(0).value<DictationState>(), DictationState::idle);

        // Cancel throws the recording away; stop with nothing recording does nothing.
        f.controller.startDictation();
        f.speak(1.0);
        // Cancel drops the recording; the stop that follows finds nothing to stop.
        f.controller.cancelDictation();
        f.controller.stopDictation();
        f.desktop.advance(1);
        QCOMPARE(f.controller.state(), DictationState::idle);
        // The cancelled recording sends nothing, so only the first request exists.
        QCOMPARE(f.requestPaths(), QStringList{"/transcribe"});
        QVERIFY(f.recordingFiles().isEmpty());

        // An Alt hold during such a recording joins it rather than starting over; letting go
        // finishes it, with everything recorded.
        f.answer(" and a hold");
        f.controller.startDictation();
        f.speak(0.5);
        f.startDictation();
        f.speak(0.5);
        f.release();
        f.desktop.advance(1);
        QCOMPARE(f.desktop.focusedText, QString("by key binding and a hold"));
        // Both halves went into one recording, so there is one more request, not two.
        QCOMPARE(f.requestPaths(), (QStringList{"/transcribe", "/transcribe"}));
        QVERIFY(f.recordingFiles().isEmpty());
    }

    void offlineDictationIsSavedAndTranscribedWhenTheNetworkReturns() {
        ControllerFixture f;
        f.launch();
        f.desktop.network.setSatisfied(false);
        f.failTranscription(TransportError::notConnected);
        f.dictate("Dear");
        // The first attempt plus two retries: three requests within 4 s.
        f.desktop.advance(4);  // the transcriber's two retries
        QCOMPARE(f.service.requests().size(), 3);
        // The typed keys are restored even though the text is not yet available.
        QCOMPARE(f.desktop.focusedText, QString("Dear"));
        QCOMPARE(f.messages(), QStringList{"Saved for later, will transcribe when back online. "
                                           "The Internet connection appears to be offline."});
        QVERIFY(f.log.contains("menu.pending Transcribe 1 saved recording 1"));
        QVERIFY(f.recordingFiles().isEmpty());
        QCOMPARE(f.savedFiles().size(), 1);
        QVERIFY(f.savedFiles().first().endsWith("-dictation.wav"));
        // Saving asks once for permission to send notifications, ahead of the later result.
        QCOMPARE(f.desktop.notifications.authorizationRequests, 1);
        const auto saved = f.events.named(AppEventName::dictationSavedForLater);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0], (AppEventProperties{{"reason", QString("offline")},
                                               {"network_error", 2.0},
                                               {"saved", true},
                                               {"audio_seconds", 1.0},
                                               {"waiting", 1.0}}));

        f.log.clear();
        f.alignWallClock();
        // A transcript and its rewrite are queued; cleanup is on by default here.
        f.answer("dear team");
        f.answer("Dear team,");
        f.desktop.network.setSatisfied(true);
        // The run follows the network's return by about two seconds: none at 1.9 s, both requests
        // by 2.1 s.
        f.desktop.advance(1.9);
        QCOMPARE(f.service.requests().size(), 3);
        f.desktop.advance(0.2);
        // mid(3) skips the three failed attempts from before.
        QCOMPARE(f.requestPaths().mid(3), (QStringList{"/transcribe", "/cleanup"}));
        QCOMPARE(f.desktop.pasteboard.string(), std::optional<QString>("Dear team,"));
        QCOMPARE(f.desktop.notifications.shown.size(), 1);
        QCOMPARE(f.desktop.notifications.shown[0].title, QString("A saved dictation transcribed"));
        QCOMPARE(f.desktop.notifications.shown[0].body,
                 QString("Copied to the clipboard. Paste it with Ctrl+V.\nDear team,"));
        QVERIFY(f.messages().isEmpty());  // an automatic run says nothing on the pill
        QVERIFY(f.savedFiles().isEmpty());
        // The count drops once the text is on the clipboard, not before.
        QCOMPARE(f.log.mid(f.log.size() - 3),
                 (QStringList{"menu.enableCopyLast", "menu.pending Transcribe 0 saved recordings 0",
                              "sync.sync"}));
        const auto transcribed = f.events.named(AppEventName::savedDictationTranscribed);
        // The waited time is reported as 2 s, and the run counts as automatic.
        QCOMPARE(transcribed,
                 (QList<AppEventProperties>{{{"waited_seconds", 2.0}, {"manual", false}}}));
    }

    void failuresNeverLoseTheRecording_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("window");  // the page shown; empty: none
        // An expired session gets one request, no retries, and opens the account page.
        QTest::newRow("the service refuses the sign-in")
            << "401" << true << 1 << "Your session has ended. Your recording is saved."
            << "window.show account";
        // Signing out before release sends nothing and opens the home page.
        QTest::newRow("signed out meanwhile")
            << "signed out" << true << 0 << "Sign in to Voxlin to dictate Your recording is saved."
            << "window.show home";
        // A 503 is retried, so three requests are made before the recording is saved.
        QTest::newRow("server error three times")
            << "503" << true << 3
            << "Saved for later, will transcribe when back online. Voxlin server error 503"
            << "";
        QTest::newRow("connection lost")
            << "lost" << true << 3
            << "Saved for later, will transcribe when back online. The network connection was lost."
            << "";
        // When the saved folder cannot be made, the recording stays in the recording folder and
        // the message drops the saved-for-later prefix.
        QTest::newRow("the saved folder cannot be created")
            << "no folder" << false << 3 << "The Internet connection appears to be offline."
            << "";
    }
    void failuresNeverLoseTheRecording() {
        QFETCH(QString, failure);
        QFETCH(bool, saved);
        QFETCH(int, requests);
        QFETCH(QString, message);
        QFETCH(QString, window);
        ControllerFixture f;
        f.launch();
        if (failure == "401") {
            f.service.respond(401, R"({"error":"Your session has ended."})");
        } else if (failure == "503") {
            for (int i = 0; i < 3; ++i) {
                f.service.respond(503);
            }
        } else if (failure == "lost") {
            f.failTranscription(TransportError::connectionLost);
        } else if (failure == "no folder") {
            // A plain file at the Voxlin path blocks the saved folder, as in the store's own test.
            QFile blocker(f.desktop.paths.dataHome() + "/Voxlin");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            f.failTranscription(TransportError::notConnected);
            // The failed save is logged as a warning, which the test expects here.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("couldn't save the recording"));
        }
        f.startDictation();
        f.desktop.typeText("ab");
        f.speak(1.0);
        if (failure == "signed out") {
            // Signed out between speaking and release, so the release finds no session.
            f.tokens.signOut();
            f.account.signedIn = false;
        }
        f.release();
        f.desktop.advance(4);

        QCOMPARE(f.service.requests().size(), requests);
        QCOMPARE(f.desktop.focusedText, QString("ab"));
        QCOMPARE(f.messages(), QStringList{message});
        // Either the recording waits in the saved folder, or it is still where it was made.
        QCOMPARE(f.savedFiles().size(), saved ? 1 : 0);
        QCOMPARE(f.recordingFiles().size(), saved ? 0 : 1);
        const auto events = f.events.named(AppEventName::dictationSavedForLater);
        QCOMPARE(events.size(), 1);
        QCOMPARE(std::get<bool>(eventValue(events[0], "saved")), saved);
        // The waiting count is 1 once saved and 0 when the save failed.
        QCOMPARE(std::get<double>(eventValue(events[0], "waiting")), saved ? 1.0 : 0.0);
        QCOMPARE(f.log.contains("menu.pending Transcribe 1 saved recording 1"), saved);
        if (!window.isEmpty()) {
            // The account is refreshed just before the page opens; the other failures do not
            // refresh it.
            QCOMPARE(f.log.mid(f.log.size() - 2), (QStringList{"account.refresh", window}));
        } else {
            QVERIFY(!f.log.contains("account.refresh"));
        }
    }

    void aRecordingLeftByAnEarlierRunIsTranscribedAfterTheStart() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        // A run that ended mid-recording: the header never learnt the size.
        const QString folder = AudioRecorder::folder(f.desktop.paths);
        QVERIFY(QDir().mkpath(folder));
        QFile left(folder + "/voxlin-left.wav");
        QVERIFY(left.open(QIODevice::WriteOnly));
        // A header saying zero data bytes, followed by 48000 bytes of samples.
        left.write(WavWriter::header(AudioRecorder::sampleRate, 0) + QByteArray(48000, '\x10'));
        left.close();
        f.answer("left behind");
        f.launch();
        // Launch moves the leftover out of the recording folder at once.
        QVERIFY(f.recordingFiles().isEmpty());
        f.desktop.advance(1);
        QCOMPARE(f.requestPaths(), QStringList{"/transcribe"});
        // It is treated as a saved recording: its text goes to the clipboard, not into a window.
        QCOMPARE(f.desktop.pasteboard.string(), std::optional<QString>("left behind"));
        QVERIFY(f.savedFiles().isEmpty());
    }

    void aRecordingTheDiskCannotTakeEndsWithWhatItHas() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        f.answer("so far");
        f.startDictation();
        f.speak(1.0);
        // Stands in for the recorder reporting that the disk is full.
        emit f.recorder.writeFailed("No space left on device");
        // Handling the failure is posted, so it runs here, ending the recording and showing the
        // notification.
        f.desktop.clock.runPosted();
        QVERIFY(!f.controller.isRecording());
        QCOMPARE(f.desktop.notifications.shown.size(), 1);
        QCOMPARE(f.desktop.notifications.shown[0].body,
                 QString("Couldn't write the recording (No space left on device). What was "
                         "recorded is kept."));
        f.speak(1.0);  // still holding: nothing more is recorded
        f.release();
        f.desktop.advance(2);
        // The audio recorded before the failure is still transcribed and pasted.
        QCOMPARE(f.desktop.focusedText, QString("so far"));
        QVERIFY(f.recordingFiles().isEmpty());
    }

    void aRecordingEndsAtTheLongestLengthTheServiceTakes() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        f.answer("a long story");
        f.startDictation();
        // At 284.9 s there is no notice yet.
        f.speak(284.9);
        QVERIFY(f.log.filter("overlay.notice").isEmpty());
        f.speak(0.2);
        // The notice appears at 285 s, 15 s before the 300 s limit.
        QCOMPARE(f.log.filter("overlay.notice"),
                 QStringList{"overlay.notice Recording stops in 15 seconds"});
        f.speak(14.8);
        QVERIFY(f.controller.isRecording());
        f.speak(1.0);  // the user still holds and talks on
        // Recording stops at 300 s on its own, even though Alt is still held.
        QVERIFY(!f.controller.isRecording());
        f.release();
        f.desktop.advance(2);
        QCOMPARE(f.service.requests().size(), 1);
        // The body holds exactly 300 s: 44 + 300 × 16000 × 2 = 9,600,044 bytes.
        QCOMPARE(f.service.requests().first().body->size(), 44 + 300 * 16000 * 2);
        QCOMPARE(f.desktop.focusedText, QString("a long story"));
    }

    void aRecordingThatCannotBeMovedIsReported() {
        ControllerFixture f;
        f.launch();
        // A one-second delay leaves time to take the file while the first attempt is under way.
        f.transport.delay = 1;
        f.failTranscription(TransportError::notConnected);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("couldn't save the recording"));
        f.dictate();
        // Something else takes the file while the first attempt is on its way.
        for (const QString& name : f.recordingFiles()) {
            QVERIFY(QFile::remove(AudioRecorder::folder(f.desktop.paths) + "/" + name));
        }
        f.desktop.advance(2);
        QCOMPARE(f.messages().size(), 1);
        // Saving the missing file fails, and the message says the recording could not be read.
        QVERIFY(f.messages().first().startsWith("The recording could not be read"));
        QVERIFY(f.savedFiles().isEmpty());
        const auto events = f.events.named(AppEventName::dictationSavedForLater);
        QCOMPARE(events.size(), 1);
        // The event records that nothing was saved.
        QCOMPARE(std::get<bool>(eventValue(events[0], "saved")), false);
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(PipelineTest)
#include "tst_pipeline.moc"
