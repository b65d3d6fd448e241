/*
 * Tests the controller's retries of saved recordings through ControllerFixture, whose simulated
 * desktop, service, account and settings stand in for the real ones. A test saves recordings with
 * saveRecording and queues service replies with script or answer. It then triggers a run by
 * launching, by letting the five-minute timer fire, or by calling retryPending, which is manual
 * when passed true. Results are read back from the saved and failed folders, the clipboard,
 * notifications, the log of UI steps and the recorded events. The tests cover refusals that move a
 * recording aside, rewrites through /cleanup, the seven-day expiry and its day-ahead notice,
 * offline runs, and runs that must not overlap with each other or with a recording.
 */
#include <QRegularExpression>
#include <QTest>

#include "ControllerFixture.h"
#include "ErrorPrinting.h"

namespace {

// The pill line a manual run logs as it starts; runOutcomes expects it first and the overlap test
// counts it.
const QString working = QStringLiteral("overlay.working Transcribing saved…");

// Scripts the service: a text is a transcript, "!" followed by a text a refusal with it.
// A transcript per reply; "!reason" is a refusal that no later try changes (400), "?reason" one
// that may pass later (401, signed out meanwhile).
void script(ControllerFixture& f, const QStringList& replies) {
    // Replies are queued in list order, so the n-th entry answers the n-th transcription request.
    for (const QString& reply : replies) {
        if (reply.startsWith('?')) {
            // mid(1) drops the marker, so "?Sign in to Voxlin" sends the error "Sign in to
            // Voxlin".
            f.service.respond(401, QJsonDocument(QJsonObject{{"error", reply.mid(1)}}).toJson());
        } else if (reply.startsWith('!')) {
            f.service.respond(400, QJsonDocument(QJsonObject{{"error", reply.mid(1)}}).toJson());
        } else {
            f.answer(reply);
        }
    }
}

}  // namespace

class PendingRetryTest : public QObject {
    Q_OBJECT
private slots:
    // Two of three recordings are refused for good and none stay pending, so the pending item is
    // hidden while the failed item shows the count of two.
    void theMenuCountsTheRecordingsSetAsideApart() {
        ControllerFixture f(ControllerFixture::Menus::real);
        f.defaults.setValue("cleanupEnabled", false);
        f.saveRecording(false);
        f.saveRecording(false);
        f.saveRecording(false);
        script(f, {"!Recording too long", "two", "!Unknown language"});
        f.launch();
        QVERIFY(!f.item("pending").isVisible());
        QCOMPARE(f.item("failed").title(), QString("2 saved recordings couldn't be transcribed"));
        QVERIFY(f.item("failed").isVisible());
        // The failed item only informs and cannot be triggered.
        QVERIFY(!f.item("failed").isEnabled());
    }

    // The log line carries the count twice; its trailing field is 0 for no recordings and 1 for
    // one or three.
    void theMenuItemCountsSavedRecordings_data() {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("item");
        QTest::newRow("none") << 0 << "menu.pending Transcribe 0 saved recordings 0";
        QTest::newRow("one") << 1 << "menu.pending Transcribe 1 saved recording 1";
        QTest::newRow("three") << 3 << "menu.pending Transcribe 3 saved recordings 1";
    }
    void theMenuItemCountsSavedRecordings() {
        QFETCH(int, saved);
        QFETCH(QString, item);
        ControllerFixture f;
        for (int i = 0; i < saved; ++i) {
            f.saveRecording(false);
        }
        f.account.signedIn = false;  // the run at launch only counts them
        f.controller.applicationDidFinishLaunching();
        // Counted when the item is built, and again by the run at launch.
        QCOMPARE(f.log.filter("menu.pending"), (QStringList{item, item}));
        // Nothing is shown on the pill and nothing is sent.
        QVERIFY(f.messages().isEmpty());
        QVERIFY(f.service.requests().isEmpty());
    }

    // A recording the service refuses for good is set aside, told once, and does not hold up
    // the ones behind it; later rounds leave it alone.
    void threeSavedRecordingsTheSecondIsRefused() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        for (int i = 0; i < 3; ++i) {
            f.saveRecording(false);
        }
        // Taken before the run, so the second name identifies the refused recording.
        const QStringList names = f.savedFiles();
        script(f, {"one", "!Recording too long", "three"});
        f.launch();

        // The refusal of the second does not stop the third from being sent.
        QCOMPARE(f.requestPaths(), (QStringList{"/transcribe", "/transcribe", "/transcribe"}));
        QCOMPARE(f.savedFiles(), QStringList());
        QCOMPARE(ControllerFixture::files(f.controller.pendingRecordings().failedFolder()),
                 names.mid(1, 1));
        // Transcripts are joined with a blank line, and the refused recording adds nothing.
        QCOMPARE(f.desktop.pasteboard.string(), std::optional<QString>("one\n\nthree"));
        QCOMPARE(f.desktop.notifications.shown.size(), 2);
        // One summary notification for the two transcribed, then a separate one for the refusal,
        // with its reason and the failed folder.
        QCOMPARE(f.desktop.notifications.shown[0].title, QString("2 saved dictations transcribed"));
        QCOMPARE(f.desktop.notifications.shown[1].title,
                 QString("A saved recording couldn't be transcribed"));
        QCOMPARE(f.desktop.notifications.shown[1].body,
                 "Recording too long\nKept in " + f.controller.pendingRecordings().failedFolder());
        QVERIFY(!f.controller.isRetryingPending());
        const auto events = f.events.named(AppEventName::savedDictationTranscribed);
        QCOMPARE(events.size(), 2);
        // The launch run counts as automatic.
        QCOMPARE(std::get<bool>(eventValue(events[0], "manual")), false);

        // A timer tick past five minutes sends nothing more: the refused recording now sits in the
        // failed folder and is not retried.
        f.desktop.advance(301);
        QCOMPARE(f.service.requests().size(), 3);
    }

    // Each case becomes two rows. The automatic row expects an empty pill because only manual runs
    // show anything, and the remaining-recording count is the same for both.
    void runOutcomes_data() {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QStringList>("pill");  // what a manual run shows
        QTest::addColumn<int>("left");          // saved recordings after the run
        struct Case {
            const char* name;
            int saved;
            bool signedIn;
            QStringList replies;
            QStringList pill;
            int left;
        };
        // A "?" refusal, which may pass later, leaves both recordings in place, while a "!"
        // refusal moves its recording out, so nothing is left.
        const Case cases[] = {
            {"nothing saved", 0, true, {}, {}, 0},
            {"signed out",
             1,
             false,
             {},
             {"overlay.message Sign in to Voxlin to transcribe saved recordings",
              "window.show home"},
             1},
            {"transcription fails for now",
             2,
             true,
             {"?Sign in to Voxlin"},
             {working, "overlay.message Still couldn't transcribe. Sign in to Voxlin"},
             2},
            {"the only one is refused",
             1,
             true,
             {"!Unreadable audio"},
             {working,
              "overlay.message A saved recording couldn't be transcribed. Unreadable audio"},
             0},
            {"a refused one in front of a good one",
             2,
             true,
             {"!Recording too long", "two"},
             {working, "overlay.message A saved dictation copied to the clipboard"},
             0},
            {"only empty transcripts",
             2,
             true,
             {"", ""},
             {working, "overlay.message Nothing to transcribe"},
             0},
            {"two results",
             2,
             true,
             {"one", "two"},
             {working, "overlay.message 2 saved dictations copied to the clipboard"},
             0},
        };
        for (const Case& c : cases) {
            QTest::addRow("manual, %s", c.name)
                << true << c.saved << c.signedIn << c.replies << c.pill << c.left;
            QTest::addRow("automatic, %s", c.name)
                << false << c.saved << c.signedIn << c.replies << QStringList{} << c.left;
        }
    }
    void runOutcomes() {
        QFETCH(bool, manual);
        QFETCH(int, saved);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, replies);
        QFETCH(QStringList, pill);
        QFETCH(int, left);
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        // Launching before saving keeps the launch run from taking the recordings; only the
        // explicit retryPending sees them.
        f.launch();
        for (int i = 0; i < saved; ++i) {
            f.saveRecording(false);
        }
        script(f, replies);
        f.account.signedIn = signedIn;
        if (manual) {
            f.controller.retryPending(true);
        } else {
            f.controller.retryPending(false);
        }
        // Only pill and window lines are compared, so menu and account lines in the log do not
        // matter.
        const QStringList shown = f.log.filter(QRegularExpression("^(overlay|window)\\."));
        QCOMPARE(shown, pill);
        QCOMPARE(f.savedFiles().size(), left);
        // Every queued reply was used, and the run has finished.
        QCOMPARE(f.service.pending(), 0);
        QVERIFY(!f.controller.isRetryingPending());
    }

    void theClipboardAndTheNotificationShowTheText_data() {
        QTest::addColumn<QStringList>("transcripts");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("preview");
        QTest::newRow("two") << QStringList{"one", "two"} << "one\n\ntwo"
                             << "2 saved dictations transcribed"
                             << "one\n\ntwo";
        // 139 characters followed by an emoji with a tone modifier, placed so the preview's cut
        // falls inside the emoji.
        const QString long139 = QString(139, 'a');
        QTest::newRow("long, an emoji across the cut")
            << QStringList{long139 + "👍🏽 and more"} << long139 + "👍🏽 and more"
            << "A saved dictation transcribed" << long139 + "👍🏽";
    }
    void theClipboardAndTheNotificationShowTheText() {
        QFETCH(QStringList, transcripts);
        QFETCH(QString, clipboard);
        QFETCH(QString, title);
        QFETCH(QString, preview);
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        // The user's own text is replaced by the result and, unlike after a pasted dictation, is
        // not put back.
        f.desktop.pasteboard.copyFromOtherApplication("the user's own");
        for (int i = 0; i < transcripts.size(); ++i) {
            f.saveRecording(false);
        }
        script(f, transcripts);
        f.launch();
        // Kept out of clipboard histories, like a pasted dictation.
        QCOMPARE(f.desktop.pasteboard.items(),
                 (QList<PasteboardItem>{{{{PasteboardType::plainText, clipboard.toUtf8()},
                                          {PasteboardType::transient, "secret"}}}}));
        f.desktop.advance(1);  // it stays there
        QCOMPARE(f.desktop.pasteboard.string(), std::optional<QString>(clipboard));
        // The joined text also becomes the last transcript.
        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>(clipboard));
        QCOMPARE(f.desktop.notifications.shown.size(), 1);
        QCOMPARE(f.desktop.notifications.shown[0].title, title);
        // The body is a fixed instruction line, then the preview.
        QCOMPARE(f.desktop.notifications.shown[0].body,
                 "Copied to the clipboard. Paste it with Ctrl+V.\n" + preview);
    }

    // The clipboard refuses writes, so the recordings are transcribed but neither is deleted. The
    // joined text remains available as the last transcript.
    void savedRecordingsStayUntilTheirTextIsOnTheClipboard() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.saveRecording(false);
        f.saveRecording(false);
        const QStringList names = f.savedFiles();
        script(f, {"one", "two"});
        f.desktop.pasteboard.refuseWrites = true;
        f.launch();
        QCOMPARE(f.requestPaths(), (QStringList{"/transcribe", "/transcribe"}));
        QCOMPARE(f.savedFiles(), names);
        QCOMPARE(f.controller.lastTranscript(), std::optional<QString>("one\n\ntwo"));
    }

    // Prompt recordings are rewritten even with cleanup off. The transcription query names the
    // cleanup model only when a rewrite follows. A 500 on the rewrite falls back to the raw text
    // without any extra message.
    void rewritingSavedRecordings_data() {
        QTest::addColumn<bool>("promptMode");
        QTest::addColumn<bool>("cleanup");
        QTest::addColumn<int>("rewriteStatus");  // 0: no rewrite expected
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("prompt, whatever the cleanup setting")
            << true << false << 200 << "cleanupModel=standard"
            << "Rewritten.";
        QTest::newRow("cleanup on") << false << true << 200 << "cleanupModel=standard"
                                    << "Rewritten.";
        QTest::newRow("cleanup off") << false << false << 0 << ""
                                     << "raw words";
        QTest::newRow("the rewrite fails: the raw text, silently")
            << false << true << 500 << "cleanupModel=standard"
            << "raw words";
    }
    void rewritingSavedRecordings() {
        QFETCH(bool, promptMode);
        QFETCH(bool, cleanup);
        QFETCH(int, rewriteStatus);
        QFETCH(QString, query);
        QFETCH(QString, clipboard);
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", cleanup);
        // Launching before saving keeps the launch run from consuming the replies queued next.
        f.launch();
        f.saveRecording(promptMode);
        f.answer("raw words");
        if (rewriteStatus != 0) {
            // One body serves both statuses: at 200 its text is used, at 500 the clipboard gets
            // the raw transcript instead.
            f.service.respond(rewriteStatus, R"({"text":"Rewritten.","error":"Down"})");
        }
        f.controller.retryPending(true);
        QCOMPARE(f.service.requests().first().url.query(), query);
        if (rewriteStatus != 0) {
            QCOMPARE(f.requestPaths(), (QStringList{"/transcribe", "/cleanup"}));
            // body(1) is the JSON of the /cleanup request; a saved dictation still reports its
            // source as dictation.
            QCOMPARE(f.body(1).value("mode").toString(), promptMode ? "prompt" : "cleanup");
            QCOMPARE(f.body(1).value("source").toString(), QString("dictation"));
        } else {
            QCOMPARE(f.requestPaths(), QStringList{"/transcribe"});
        }
        QCOMPARE(f.desktop.pasteboard.string(), std::optional<QString>(clipboard));
        // A manual run of one result shows the single-dictation message whether or not the rewrite
        // worked.
        QCOMPARE(f.messages(), QStringList{"A saved dictation copied to the clipboard"});
    }

    void theTimerRetriesEveryFiveMinutes() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        f.saveRecording(false);
        f.answer("later");
        // Nothing is sent before the five-minute mark.
        f.desktop.advance(299);
        QVERIFY(f.service.requests().isEmpty());
        // The timer fires at 300 s, sends the one recording and deletes it once its text is out.
        f.desktop.advance(1.5);
        QCOMPARE(f.requestPaths(), QStringList{"/transcribe"});
        QVERIFY(f.savedFiles().isEmpty());
    }

    void aSavedRecordingIsDeletedOnlyAfterANoticeADayAhead() {
        ControllerFixture f;
        // Keeping the network down means the recording is never transcribed, so only expiry acts
        // on it.
        f.desktop.network.setSatisfied(false);  // nothing gets transcribed meanwhile
        f.saveRecording(false);
        f.alignWallClock();
        f.launch();
        const auto titles = [&] {
            QStringList shown;
            for (const auto& notification : f.desktop.notifications.shown) {
                shown << notification.title;
            }
            return shown;
        };
        // After 6.5 days the next timer tick finds the recording within a day of expiry and warns,
        // naming the folder it is in.
        f.desktop.clock.shiftWallTime(6.5 * 86400);
        f.desktop.advance(300);
        QCOMPARE(titles(), QStringList{"A saved recording will be deleted tomorrow"});
        QVERIFY(f.desktop.notifications.shown[0].body.contains(
            f.controller.pendingRecordings().folder()));
        // The warning is given once, and the recording is not yet deleted.
        f.desktop.advance(300);  // told once
        QCOMPARE(f.desktop.notifications.shown.size(), 1);
        QCOMPARE(f.savedFiles().size(), 1);
        // One more day puts it at 7.5 days, past the limit, so the next tick deletes it and says
        // so.
        f.desktop.clock.shiftWallTime(86400);
        f.desktop.advance(300);
        QCOMPARE(titles(), (QStringList{"A saved recording will be deleted tomorrow",
                                        "A saved recording was deleted"}));
        QVERIFY(f.savedFiles().isEmpty());
    }

    void offlineOnlyManualRunsTry() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.desktop.network.setSatisfied(false);
        f.saveRecording(false);
        f.launch();
        QVERIFY(!f.controller.isOnline());
        // Two timer ticks while offline send nothing: automatic runs wait for the network.
        f.desktop.advance(600);
        QVERIFY(f.service.requests().isEmpty());
        // Each transcription attempt fails as not connected.
        f.failTranscription(TransportError::notConnected);
        f.controller.retryPending(true);
        f.desktop.advance(4);
        // A manual run still tries; the transcriber's two retries within 4 s make three requests.
        QCOMPARE(f.service.requests().size(), 3);
        QCOMPARE(f.messages(), QStringList{"Still couldn't transcribe. The Internet connection "
                                           "appears to be offline."});
        // The failure keeps the recording for a later run.
        QCOMPARE(f.savedFiles().size(), 1);
    }

    void runsNeitherOverlapNorStartWhileRecording() {
        ControllerFixture f;
        f.defaults.setValue("cleanupEnabled", false);
        f.launch();
        f.saveRecording(false);
        // A two-second reply keeps the first manual run in flight.
        f.transport.delay = 2;
        f.answer("once");
        f.controller.retryPending(true);
        QVERIFY(f.controller.isRetryingPending());
        // Manual or automatic, a second call during a run starts nothing, so the working line is
        // logged once.
        f.controller.retryPending(true);
        f.controller.retryPending(false);
        QCOMPARE(f.log.count(working), 1);
        f.desktop.advance(2);
        QCOMPARE(f.service.requests().size(), 1);
        // The run ends once its reply arrives.
        QVERIFY(!f.controller.isRetryingPending());

        f.saveRecording(false);
        f.startDictation();
        f.log.clear();
        f.controller.retryPending(true);
        f.desktop.advance(299);  // past the five-minute timer, short of the longest recording
        QCOMPARE(f.log.filter("overlay."),
                 QStringList{"overlay.notice Recording stops in 15 seconds"});
        // Still the one request from before: no run started while recording, not even from the
        // timer that passed meanwhile.
        QCOMPARE(f.service.requests().size(), 1);
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(PendingRetryTest)
#include "tst_pendingretry.moc"
