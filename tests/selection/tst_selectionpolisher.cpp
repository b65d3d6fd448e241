/*
 * Tests SelectionPolisher end to end on a simulated desktop. A start reads the selection (through
 * accessibility or the copy chord), checks permission and length, shows the overlay pill, sends
 * the trimmed text through Backend to a SlowService, types the answer back with TextInserter, and
 * restores the user's clipboard. Desk builds the real collaborators in dependency order and turns
 * the polisher's sound, polished and failed signals into one ordered log. Tests drive the clock
 * with desktop.advance and check the pill phase, request bodies, posted chords, field text and
 * pasteboard. The service answers on the clock, so the timing of each step between start, answer
 * and cancel is fixed.
 */
#include <QJsonObject>
#include <QTest>

#include "FakeOverlayWindow.h"
#include "FakeTokenSource.h"
#include "FakeUsageEvents.h"
#include "SlowService.h"
#include "core/HotkeyMonitor.h"
#include "core/TextInserter.h"
#include "platform/sim/SimDesktop.h"
#include "selection/CaretLocator.h"
#include "selection/OverlayController.h"
#include "selection/SelectionPolisher.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/UsageEventsPort.h"
#include "service/UserDefaults.h"

namespace {

using Items = QList<PasteboardItem>;
using Phase = OverlayModel::Phase;

// The same two items as in the selection tests: one with plain text and HTML, one image. Every
// restore is compared against them.
const Items userClipboard{
    PasteboardItem{{{PasteboardType::plainText, "Quarterly report"},
                    {"text/html", "<b>Quarterly</b> report"}}},
    PasteboardItem{{{"image/png", QByteArray("\x89PNG\r\n\x1a\n", 8) + "pixels"}}},
};

// A second running application, activated to take the front away from the one where the polish
// began.
const RunningApplication otherApp{QStringLiteral("org.example.Mail"), 2100, QStringLiteral("Mail")};

// The polisher with its real collaborators on a simulated desktop. The focused field holds
// a sentence around the selection; the log gets sounds and the callbacks.
struct Desk {
    // Members are constructed in declaration order, and each one after this uses earlier ones, so
    // the order cannot change.
    SimDesktop desktop;
    UserDefaults defaults{desktop.paths.configHome()};
    Settings settings{defaults};
    CaretLocator locator{desktop.accessibility, desktop.workspace};
    QStringList windowLog;
    // The window records its calls in windowLog, so a test can prove the overlay never appeared.
    FakeOverlayWindow window{desktop.clock, windowLog};
    OverlayController overlay{desktop.clock, desktop.workspace, locator, window};
    FakeUsageEvents events;
    TextInserter inserter{desktop.pasteboard, desktop.keys, desktop.accessibility, desktop.clock,
                          events};
    // Answers or refusals are queued on it and delivered on the simulated clock. bodies keeps each
    // JSON request, and sent() keeps "mode: text" strings.
    SlowService service{desktop.clock};
    FakeTokenSource tokens;
    Backend backend{service, tokens, desktop.bundle, QStringLiteral("6.1.0")};
    SelectionPolisher polisher{desktop.platform(), overlay, inserter, backend, settings};
    std::shared_ptr<SimAXNode> focused = SimAccessibility::node();
    QStringList log;

    // Turns each signal into text in emission order, e.g. "sound Tink", "polished Two words." or
    // "failure <domain> <code>".
    Desk() {
        QObject::connect(&polisher, &PolisherPort::soundWanted,
                         [this](const QString& name) { log << "sound " + name; });
        QObject::connect(&polisher, &PolisherPort::polished,
                         [this](const QString& text) { log << "polished " + text; });
        QObject::connect(&polisher, &PolisherPort::failed, [this](const Error& error) {
            log << QStringLiteral("failure %1 %2").arg(error.domain).arg(error.code);
        });
        // Written after the connections, as another application's copy.
        desktop.pasteboard.copyFromOtherApplication(userClipboard);
    }

    // Selects text in the middle of the field; accessibility reports it when told to,
    // otherwise only the copy chord finds it.
    void select(const QString& text, bool reported = true) {
        // The field always frames the selection with "Dear team, " and " Thanks.", so fieldWith
        // can build the expected result.
        desktop.focusedText = "Dear team, " + text + " Thanks.";
        desktop.selectedText = text;
        // A reported selection is published on the front application's node and needs no copy. An
        // unreported one leaves the copy chord as the only way to read it.
        if (reported) {
            // frontPid dereferences the front application, so select must run before any
            // clearFrontmost, as applicationSwitch does.
            desktop.accessibility.application(frontPid())
                ->set("AXFocusedUIElement", AXElement(focused));
            focused->set("AXSelectedText", text);
        }
    }
    qint64 frontPid() const { return desktop.workspace.frontmostApplication()->processIdentifier; }
    QString fieldWith(const QString& text) const { return "Dear team, " + text + " Thanks."; }
    Phase pill() { return overlay.model().phase(); }
    bool pillVisible() { return overlay.model().visible(); }
    int chords(KeySynthesizer::Chord chord) const { return desktop.keys.posted.count(chord); }
};

// The pill texts for clean-up and prompt mode; both end in a single ellipsis character.
const QString polishing = QString::fromUtf8("Polishing…");
const QString writingPrompt = QString::fromUtf8("Writing prompt…");

}  // namespace

class SelectionPolisherTest : public QObject {
    Q_OBJECT
private slots:
    // Only the trimmed text is sent; the spacing around it is put back around the answer.
    void polishesTheSelectionInPlace_data() {
        QTest::addColumn<bool>("promptMode");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("pillText");
        QTest::addColumn<QString>("wireMode");
        QTest::newRow("clean-up") << false << "standard" << polishing << "cleanup";
        QTest::newRow("prompt, extended model") << true << "extended" << writingPrompt << "prompt";
    }
    // Timeline: start at 0, request out and pill up by 0.5 s, answer typed by 1.1 s, and the
    // window gone by 1.8 s.
    void polishesTheSelectionInPlace() {
        QFETCH(bool, promptMode);
        QFETCH(QString, model);
        QFETCH(QString, pillText);
        QFETCH(QString, wireMode);
        Desk desk;
        desk.settings.setCleanupModel(model);
        desk.select("  two words \n");
        desk.service.answer("Two words.");

        QVERIFY(desk.polisher.start(promptMode));
        QVERIFY(desk.polisher.isRunning());
        desk.desktop.advance(0.5);
        QCOMPARE(desk.log, QStringList{"sound Tink"});
        QCOMPARE(desk.pill(), Phase::polishing(pillText));
        QVERIFY(desk.pillVisible());
        QCOMPARE(desk.overlay.model().promptMode(), promptMode);
        QCOMPARE(desk.service.bodies.size(), 1);
        const QJsonObject body = desk.service.bodies.first();
        // The two leading spaces and the trailing " \n" are stripped before sending.
        QCOMPARE(body["text"].toString(), "two words");
        QCOMPARE(body["mode"].toString(), wireMode);
        QCOMPARE(body["source"].toString(), "selection");
        QCOMPARE(body["model"].toString(), model);

        desk.desktop.advance(0.6);
        // The same leading and trailing whitespace is put back around "Two words.".
        const QString final = "  Two words. \n";
        QCOMPARE(desk.log, (QStringList{"sound Tink", "polished " + final, "sound Pop"}));
        QCOMPARE(desk.desktop.focusedText, desk.fieldWith(final));
        // The selection was reported by accessibility, so no copy chord was needed.
        QCOMPARE(desk.chords(KeySynthesizer::Chord::Copy), 0);
        QVERIFY(!desk.polisher.isRunning());
        desk.desktop.advance(0.7);
        QVERIFY(!desk.window.isVisible());
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
    }

    // Nothing to polish, or not allowed to: no sound, no pill, no request, clipboard intact.
    void endsQuietly_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("copyChords");
        // A caret is a definite "nothing selected", so no copy is tried.
        QTest::newRow("a caret but no selection") << "caret" << 0;
        // Not reported, so the chord is posted once and brings back only whitespace.
        QTest::newRow("only whitespace selected") << "spaces" << 1;
        QTest::newRow("the application copies nothing") << "no copy" << 1;
        // The selection is reported, and permission is refused before any copy.
        QTest::newRow("not allowed (signed out)") << "not allowed" << 0;
    }
    void endsQuietly() {
        QFETCH(QString, situation);
        QFETCH(int, copyChords);
        Desk desk;
        if (situation == "caret") {
            desk.select("");
            desk.focused->set("AXSelectedTextRange", AXRange{11, 0});
            desk.focused->set("AXNumberOfCharacters", qint64(18));
        } else if (situation == "spaces") {
            desk.select(" \n ", false);
        } else if (situation == "no copy") {
            desk.select("words", false);
            desk.desktop.copyWorks = false;
        } else {
            desk.select("words");
            // Replaces the permission check. The "asked" entry proves it was consulted, and that
            // nothing (not even a sound) came after it.
            desk.polisher.isAllowed = [&desk] {
                desk.log << "asked";
                return false;
            };
        }
        const QString field = desk.desktop.focusedText;

        // start accepts the gesture in every row; the quiet ending shows only in what follows.
        QVERIFY(desk.polisher.start(false));
        desk.desktop.advance(1);
        QVERIFY(!desk.polisher.isRunning());
        QCOMPARE(desk.log, situation == "not allowed" ? QStringList{"asked"} : QStringList());
        QCOMPARE(desk.service.bodies.size(), 0);
        // Not even a hidden window call: the overlay is never touched.
        QCOMPARE(desk.windowLog, QStringList());
        QCOMPARE(desk.chords(KeySynthesizer::Chord::Copy), copyChords);
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
        QCOMPARE(desk.desktop.focusedText, field);
    }

    // The limit counts characters as the user sees them, whitespace included.
    void lengthLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        // Two code points and four UTF-16 units, yet 20000 of them pass, so the limit counts
        // graphemes rather than QChars.
        const QString thumb = QString::fromUtf8("\U0001F44D\U0001F3FD");  // one character
        QTest::newRow("20000 characters") << QString(20000, 'a') << true;
        QTest::newRow("20001 characters") << QString(20001, 'a') << false;
        QTest::newRow("20000 emoji with skin tones") << thumb.repeated(20000) << true;
        // The line break is counted before trimming, so 20000 letters plus "\n" is refused even
        // though trimming would leave exactly 20000.
        QTest::newRow("20000 and a line break") << QString(20000, 'a') + "\n" << false;
    }
    void lengthLimit() {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        Desk desk;
        desk.select(text);
        if (sent) {
            desk.service.answer("ok");
        }

        QVERIFY(desk.polisher.start(false));
        desk.desktop.advance(0.1);
        if (sent) {
            QCOMPARE(desk.service.bodies.size(), 1);
            // These rows have no surrounding whitespace, so the sent text equals the selection.
            QCOMPARE(desk.service.bodies.first()["text"].toString(), text);
            QCOMPARE(desk.log, QStringList{"sound Tink"});
        } else {
            QCOMPARE(desk.service.bodies.size(), 0);
            QCOMPARE(desk.log, QStringList());
            // A refusal shows a message in the pill, with no sound and no request.
            QCOMPARE(desk.pill(),
                     Phase::message("That's too much to polish in one go. Select a shorter part."));
        }
        desk.desktop.advance(1);
        QVERIFY(!desk.polisher.isRunning());
    }

    // Shift during the request starts it again in the new mode; the old answer is dropped.
    void modeSwitchRestartsTheRequest_data() {
        // switches are the prompt-mode values passed on in sequence. sent lists every request as
        // "mode: text", and pasted is the answer that should reach the field.
        QTest::addColumn<QList<bool>>("switches");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("to prompt")
            << QList<bool>{true} << QStringList{"cleanup: draft", "prompt: draft"} << "answer 2";
        // Two changes and two cancels within one turn lead to a single new request, in the mode
        // that was set last.
        QTest::newRow("there and back before the next turn")
            << QList<bool>{true, false} << QStringList{"cleanup: draft", "cleanup: draft"}
            << "answer 2";
        // The mode does not change, so nothing is cancelled and the first answer is used.
        QTest::newRow("the same mode again")
            << QList<bool>{false} << QStringList{"cleanup: draft"} << "answer 1";
        // A cancelRequest on its own restarts the request in the same mode.
        QTest::newRow("the request aborted alone")
            << QList<bool>{} << QStringList{"cleanup: draft", "cleanup: draft"} << "answer 2";
    }
    void modeSwitchRestartsTheRequest() {
        QFETCH(QList<bool>, switches);
        QFETCH(QStringList, sent);
        QFETCH(QString, pasted);
        Desk desk;
        desk.select("draft");
        desk.service.answer("answer 1");
        // A second answer is queued only when a second request is expected, so an extra request
        // would go unanswered.
        if (sent.size() > 1) {
            desk.service.answer("answer 2");
        }

        QVERIFY(desk.polisher.start(false));
        desk.desktop.advance(0.4);
        for (bool on : switches) {
            // As the controller passes Shift on.
            if (desk.polisher.promptMode() != on) {
                desk.polisher.setPromptMode(on);
                desk.polisher.cancelRequest();
            }
        }
        if (switches.isEmpty()) {
            desk.polisher.cancelRequest();
        }
        // Lets the restart run without moving time; the assertions below see the new request
        // immediately.
        desk.desktop.advance(0);
        const bool promptMode = !switches.isEmpty() && switches.last();
        QCOMPARE(desk.service.sent(), sent);
        QCOMPARE(desk.pill(), Phase::polishing(promptMode ? writingPrompt : polishing));
        QCOMPARE(desk.overlay.model().promptMode(), promptMode);

        // By 1.5 s the restarted request has been answered and typed in, and the log holds a
        // single polished entry.
        desk.desktop.advance(1.1);
        QCOMPARE(desk.desktop.focusedText, desk.fieldWith(pasted));
        QCOMPARE(desk.log, (QStringList{"sound Tink", "polished " + pasted, "sound Pop"}));
        // The dropped request produced no further request and no paste.
        QCOMPARE(desk.service.sent(), sent);
    }

    // Letting go cancels: the pill goes at once and the text stays as it was.
    void cancelLeavesTheTextUnchanged_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("while the copy is awaited") << "reading" << QStringList();
        QTest::newRow("during the request") << "request" << QStringList{"sound Tink"};
        QTest::newRow("during the request, the answer comes anyway")
            << "late answer" << QStringList{"sound Tink"};
    }
    void cancelLeavesTheTextUnchanged() {
        QFETCH(QString, when);
        QFETCH(QStringList, log);
        Desk desk;
        std::unique_ptr<Timer> slowCopy;
        if (when == "reading") {
            // A slow application: its copy lands just before the user lets go, between two
            // looks at the clipboard, so the selection is read but must not be sent.
            desk.select("words", false);
            // The copy lands 45 ms after the chord. The cancel at 48 ms therefore falls after the
            // copy has landed but before the next look.
            desk.desktop.keys.onPosted = [&desk, &slowCopy](KeySynthesizer::Chord) {
                slowCopy = desk.desktop.clock.singleShot(0.045, nullptr, [&desk] {
                    desk.desktop.pasteboard.copyFromOtherApplication("words");
                });
            };
        } else {
            desk.select("words");
            // The two request rows differ only in the third argument; both must end the same way.
            desk.service.answer("Words.", 1.0, when == "request");
        }
        const QString field = desk.desktop.focusedText;

        QVERIFY(desk.polisher.start(false));
        desk.desktop.advance(0.048);
        // While the copy is awaited no pill is shown yet; once the request is out, it is.
        QCOMPARE(desk.pillVisible(), when != "reading");
        desk.polisher.cancel();
        desk.desktop.advance(0);
        // The pill goes at the cancel, without waiting for a delay.
        QVERIFY(!desk.pillVisible());
        desk.desktop.advance(2);
        QVERIFY(!desk.polisher.isRunning());
        QCOMPARE(desk.log, log);
        QCOMPARE(desk.desktop.focusedText, field);
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
        QCOMPARE(desk.chords(KeySynthesizer::Chord::Paste), 0);
        // In the reading row, the copied text is read but never sent.
        QCOMPARE(desk.service.bodies.size(), when == "reading" ? 0 : 1);
    }

    // The answer is typed only into the application the polish started in.
    void applicationSwitch_data() {
        QTest::addColumn<QString>("front");  // at the end: "other", "none", "same"
        QTest::addColumn<bool>("promptMode");
        QTest::addColumn<QString>("message");  // empty: pasted in place
        QTest::newRow("another application")
            << "other" << false << "Polished text copied. Paste it with Ctrl+V.";
        QTest::newRow("another application, prompt")
            << "other" << true << "Prompt copied. Paste it with Ctrl+V.";
        QTest::newRow("no application any more")
            << "none" << false << "Polished text copied. Paste it with Ctrl+V.";
        QTest::newRow("back in the same application") << "same" << false << "";
        QTest::newRow("no application throughout") << "never" << false << "";
    }
    void applicationSwitch() {
        QFETCH(QString, front);
        QFETCH(bool, promptMode);
        QFETCH(QString, message);
        Desk desk;
        // A copy of the starting front application, used to switch back to it in the "same" row.
        const RunningApplication editor = *desk.desktop.workspace.frontmostApplication();
        desk.select("words");
        if (front == "never") {
            // Cleared after select, which needs the front application's pid to publish the
            // selection.
            desk.desktop.workspace.clearFrontmost();  // found through the copy instead
        }
        desk.service.answer("Words.");
        const QString field = desk.desktop.focusedText;

        QVERIFY(desk.polisher.start(promptMode));
        desk.desktop.advance(0.5);
        // The switch happens at 0.5 s, while the request is still out; the answer arrives by 1.1
        // s.
        if (front == "other") {
            desk.desktop.workspace.activate(otherApp);
        } else if (front == "none") {
            desk.desktop.workspace.clearFrontmost();
        } else if (front == "same") {
            desk.desktop.workspace.activate(otherApp);
            desk.desktop.workspace.activate(editor);
        }
        desk.desktop.advance(0.6);

        // The sound and the polished signal come first in every row, whether or not the text is
        // typed.
        QCOMPARE(desk.log.mid(0, 2), (QStringList{"sound Tink", "polished Words."}));
        if (message.isEmpty()) {
            QCOMPARE(desk.log.mid(2), QStringList{"sound Pop"});
            QCOMPARE(desk.desktop.focusedText, desk.fieldWith("Words."));
            desk.desktop.advance(1);
            QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
        } else {
            // No "sound Pop" when the answer is not typed in.
            QCOMPARE(desk.log.size(), 2);
            QCOMPARE(desk.desktop.focusedText, field);
            QCOMPARE(desk.chords(KeySynthesizer::Chord::Paste), 0);
            QCOMPARE(desk.pill(), Phase::message(message));
            // Three seconds later, the polished text is still on the pasteboard, together with a
            // transient type.
            desk.desktop.advance(3);
            // It stays for the user to paste; the earlier clipboard is not brought back.
            QCOMPARE(desk.desktop.pasteboard.items(),
                     (Items{{{{PasteboardType::plainText, "Words."},
                              {PasteboardType::transient, "secret"}}}}));
        }
    }

    void failureLeavesTheTextUnchanged_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // The status becomes the failure's code in the log, and the error text is appended to the
        // pill message.
        QTest::newRow("service trouble") << 500 << "Server overloaded";
        QTest::newRow("signed out meanwhile") << 401 << "Unauthorized";
    }
    void failureLeavesTheTextUnchanged() {
        QFETCH(int, status);
        QFETCH(QString, error);
        Desk desk;
        // The surrounding spaces must survive too: the field is compared as a whole.
        desk.select(" words ");
        desk.service.refuse(status, error);
        const QString field = desk.desktop.focusedText;

        QVERIFY(desk.polisher.start(false));
        desk.desktop.advance(1.1);
        QCOMPARE(desk.pill(), Phase::message("Couldn't polish, your text is unchanged. " + error));
        QCOMPARE(desk.log,
                 (QStringList{"sound Tink", QStringLiteral("failure Voxlin %1").arg(status)}));
        QVERIFY(!desk.polisher.isRunning());
        desk.desktop.advance(3);
        QVERIFY(!desk.window.isVisible());
        QCOMPARE(desk.desktop.focusedText, field);
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
    }

    void secondPressWhileBusyIsIgnored() {
        Desk desk;
        desk.select("words");
        desk.service.answer("Words.");

        QVERIFY(desk.polisher.start(false));
        desk.desktop.advance(0.5);
        // A second start while busy returns false and leaves the mode as it was.
        QVERIFY(!desk.polisher.start(true));
        QVERIFY(!desk.polisher.promptMode());
        desk.desktop.advance(1);
        // Only the first request was sent, in clean-up mode.
        QCOMPARE(desk.service.sent(), QStringList{"cleanup: words"});
        QCOMPARE(desk.desktop.focusedText, desk.fieldWith("Words."));
        QVERIFY(!desk.polisher.isRunning());
    }

    // The whole gesture: Ctrl held alone over a selection the application only gives up
    // through a copy, with the user's rich clipboard in place.
    void ctrlHeldOverASelection_data() {
        // Seconds Control is held. The rows cover releasing after the paste, during the request,
        // and before the hold delay starts anything.
        QTest::addColumn<double>("releaseAfter");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("requests");
        const QString before = "Please read teh report today.";
        QTest::newRow("held until the answer is pasted")
            << 2.0 << "Please read the report today."
            << QStringList{"sound Tink", "polished the report", "sound Pop"} << 1;
        QTest::newRow("released while polishing")
            << 0.8 << before << QStringList{"sound Tink"} << 1;
        QTest::newRow("released before the hold delay") << 0.2 << before << QStringList() << 0;
    }
    void ctrlHeldOverASelection() {
        QFETCH(double, releaseAfter);
        QFETCH(QString, field);
        QFETCH(QStringList, log);
        QFETCH(int, requests);
        Desk desk;
        // Only the hotkey monitor calls start and cancel here: its hold callback starts the
        // polish, and its release signal cancels.
        HotkeyMonitor monitor(desk.desktop.clock, desk.desktop.events, desk.desktop.workspace,
                              desk.settings);
        monitor.onPolishStart = [&desk](bool promptMode) {
            return desk.polisher.start(promptMode);
        };
        QObject::connect(&monitor, &HotkeyMonitor::polishHoldEnded,
                         [&desk] { desk.polisher.cancel(); });
        monitor.start();
        // Set directly, with no accessibility report, so the selection can only be read through
        // the copy chord.
        desk.desktop.focusedText = "Please read teh report today.";
        desk.desktop.selectedText = "teh report";
        // The answer comes 1.0 s after the request, so releasing at 0.8 s falls during the
        // request.
        desk.service.answer("the report", 1.0);

        desk.desktop.press(ModifierFlag::Control);
        desk.desktop.advance(releaseAfter);
        desk.desktop.release(ModifierFlag::Control);
        // Lets the release and the cancel run at once; the pill is gone in every row before any
        // more time passes.
        desk.desktop.advance(0);
        QVERIFY(!desk.pillVisible());
        desk.desktop.advance(3);

        QCOMPARE(desk.desktop.focusedText, field);
        QCOMPARE(desk.log, log);
        QCOMPARE(desk.service.bodies.size(), requests);
        // The user's rich clipboard is back in all three rows, including the one that never
        // started.
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
        QVERIFY(!desk.window.isVisible());
        QVERIFY(!desk.polisher.isRunning());
    }
};

QTEST_GUILESS_MAIN(SelectionPolisherTest)
#include "tst_selectionpolisher.moc"
