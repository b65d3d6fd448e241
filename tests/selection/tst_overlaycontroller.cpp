/*
 * Drives OverlayController on a simulated desktop and checks where and when it shows its overlay
 * window. Desk wires a CaretLocator, a fake window and the controller to one clock; the window and
 * the model's visibleChanged signal both write timestamped entries to a shared log, so cases can
 * read the order of shows, visibility changes and order-outs. Cases call show, hide, present,
 * messages, notices and polishing, advance the clock, then compare the log, the model's phase, the
 * window frame and the number of focus lookups. Placement cases feed y-up carets through setCaret
 * and check the window origin and whether the pill sits below.
 */
#include <QLoggingCategory>
#include <QTest>

#include "FakeOverlayWindow.h"
#include "platform/sim/SimDesktop.h"
#include "selection/CaretLocator.h"
#include "selection/OverlayController.h"

// Lets the optional rectangle type be a QTest data column.
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

using Rect = std::optional<QRectF>;
using Phase = OverlayModel::Phase;

// The controller on a simulated desktop with one 1920 × 1080 screen. The log holds the
// window's shows and order-outs and the model's visible flag, each with its time.
struct Desk {
    SimDesktop desktop;
    CaretLocator locator{desktop.accessibility, desktop.workspace};
    QStringList log;
    FakeOverlayWindow window{desktop.clock, log};
    // Held in a unique_ptr so a case can destroy the controller while its timers are still
    // pending.
    std::unique_ptr<OverlayController> controller =
        std::make_unique<OverlayController>(desktop.clock, desktop.workspace, locator, window);
    // Declared after the controller, so the reference is bound once the controller exists.
    OverlayModel& model = controller->model();
    std::shared_ptr<SimAXNode> focused = SimAccessibility::node();

    Desk() {
        // Logs each visibility change with the clock's time to two decimals, interleaved with the
        // window's own entries, e.g. "2.50 hidden".
        QObject::connect(&model, &OverlayModel::visibleChanged, &model, [this] {
            log << QStringLiteral("%1 %2")
                       .arg(desktop.clock.now(), 0, 'f', 2)
                       .arg(model.visible() ? "visible" : "hidden");
        });
    }

    // Puts the caret (y up) into the focused element, or leaves nothing focused.
    void setCaret(const Rect& caret) {
        auto application = desktop.accessibility.application(
            desktop.workspace.frontmostApplication()->processIdentifier);
        if (!caret) {
            application->unset("AXFocusedUIElement");
            return;
        }
        // Flips with the first screen's height, or 0 with no screens, turning the y-up caret into
        // the top-left rectangle the tree answers with.
        const double height =
            desktop.workspace.screens.isEmpty() ? 0 : desktop.workspace.screens.first().height();
        const QRectF topLeft(caret->x(), height - caret->bottom(), caret->width(), caret->height());
        application->set("AXFocusedUIElement", AXElement(focused));
        focused->set("AXSelectedTextRange", AXRange{3, 4});
        // Every bounds query answers the same rectangle, whatever range is asked.
        focused->parameterized["AXBoundsForRange"] = [topLeft](const AXValue&) {
            return std::optional<AXValue>(topLeft);
        };
    }

    // Reads of the focused-element attribute, which tell the cases whether the controller asked
    // for the caret again.
    int lookups() const { return desktop.accessibility.reads.count("AXFocusedUIElement"); }
    QPointF origin() const { return window.frame().topLeft(); }
};

const QRectF caretA(500, 500, 1, 18);
const QRectF caretB(800, 300, 1, 18);
// Panel origins centred above those carets.
const QPointF aboveA(290.5, 506);
const QPointF aboveB(590.5, 306);

}  // namespace

class OverlayControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Silences the caret logging category's debug output during these cases.
    void initTestCase() { QLoggingCategory::setFilterRules("voxlin.caret.debug=false"); }

    void showStartsFromNineEmptyBarsInTheGivenMode() {
        Desk desk;
        desk.setCaret(caretA);
        desk.controller->pushLevel(0.7f);
        // The level pushed before show leaves no trace, and show(true) starts in prompt mode and
        // recording.
        desk.controller->show(true);
        QCOMPARE(desk.model.levels(), QList<double>(9, 0.0));
        QVERIFY(desk.model.promptMode());
        QCOMPARE(desk.model.phase(), Phase::recording());

        desk.controller->pushLevel(0.25f);
        desk.controller->pushLevel(0.5f);
        // New levels enter at the end and push the oldest out, keeping nine bars.
        QCOMPARE(desk.model.levels(), (QList<double>{0, 0, 0, 0, 0, 0, 0, 0.25, 0.5}));
    }

    // The exit animation always gets its 0.2 seconds before the window goes.
    void hideRunsBothStepsOnTime_data() {
        QTest::addColumn<double>("delay");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("next turn")
            << 0.0 << QStringList{"0.00 show", "0.00 visible", "0.00 hidden", "0.20 out"};
        QTest::newRow("after 2.5 s")
            << 2.5 << QStringList{"0.00 show", "0.00 visible", "2.50 hidden", "2.70 out"};
    }
    void hideRunsBothStepsOnTime() {
        QFETCH(double, delay);
        QFETCH(QStringList, expected);
        Desk desk;
        desk.setCaret(caretA);
        desk.controller->show(false);
        // Right after show the model is not yet visible; the log still records it visible at 0.00
        // once the clock runs.
        QVERIFY(!desk.model.visible());  // the entrance starts from the hidden state
        desk.controller->hide(delay);
        desk.desktop.advance(5);
        QCOMPARE(desk.log, expected);
        // No timer is left once the window has gone.
        QCOMPARE(desk.desktop.clock.scheduledTimers(), 0);
    }

    // A present during the delay or the exit animation cancels whichever step is pending.
    void presentDuringHideKeepsThePill_data() {
        QTest::addColumn<double>("presentAt");
        QTest::addColumn<QStringList>("expected");
        // Present during the delay cancels the hide, so only the first show and visible are
        // logged.
        QTest::newRow("during the delay") << 0.5 << QStringList{"0.00 show", "0.00 visible"};
        // At 1.1 the model is already hidden; present cancels the order-out due at 1.2 and shows
        // the pill again.
        QTest::newRow("0.1 s into the exit animation")
            << 1.1
            << QStringList{"0.00 show", "0.00 visible", "1.00 hidden", "1.10 show", "1.10 visible"};
    }
    void presentDuringHideKeepsThePill() {
        QFETCH(double, presentAt);
        QFETCH(QStringList, expected);
        Desk desk;
        desk.setCaret(caretA);
        desk.controller->show(false);
        desk.controller->hide(1.0);
        desk.desktop.advance(presentAt);
        desk.controller->present(Phase::working("Transcribing…"));
        desk.desktop.advance(5);
        QCOMPARE(desk.log, expected);
        QCOMPARE(desk.model.phase(), Phase::working("Transcribing…"));
    }

    // Each message stays 2.5 s from its own arrival; a second one replaces the first in place.
    void messages_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one") << QStringList{"Sign in to Voxlin to dictate"}
                             << QStringList{"0.00 show", "0.00 visible", "2.50 hidden", "2.70 out"};
        QTest::newRow("two, 1 s apart")
            << QStringList{"Sign in to Voxlin to dictate", "No internet connection"}
            << QStringList{"0.00 show", "0.00 visible", "3.50 hidden", "3.70 out"};
    }
    void messages() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        Desk desk;
        desk.setCaret(caretA);
        for (const QString& text : texts) {
            // Each text after the first arrives 1 s after the one before.
            if (text != texts.first()) {
                desk.desktop.advance(1);
            }
            desk.controller->showMessage(text);
            QCOMPARE(desk.model.phase(), Phase::message(text));
        }
        QCOMPARE(desk.lookups(), 1);  // only the first, while the pill was hidden
        desk.desktop.advance(5);
        QCOMPARE(desk.log, expected);
    }

    void messageKeepsTheAnchorOfAShownPill() {
        Desk desk;
        desk.setCaret(caretA);
        desk.controller->show(false);
        desk.setCaret(caretB);
        desk.controller->showMessage("Recording too short");
        // The pill is shown, so the message keeps its place above the first caret and ignores the
        // moved one.
        QCOMPARE(desk.origin(), aboveA);

        desk.desktop.advance(5);
        // By now the first message's 2.5 s is over and the window has gone, so this message places
        // the pill afresh above the second caret.
        desk.controller->showMessage("Recording too short");
        QCOMPARE(desk.origin(), aboveB);
    }

    void aNoticeGivesThePillBackToTheRecording_data() {
        QTest::addColumn<bool>("endedMeanwhile");
        QTest::newRow("still recording") << false;
        QTest::newRow("the recording ended meanwhile") << true;
    }
    void aNoticeGivesThePillBackToTheRecording() {
        QFETCH(bool, endedMeanwhile);
        Desk desk;
        desk.setCaret(caretA);
        desk.controller->show(false);
        desk.desktop.advance(1);
        // The notice shows as a message phase on the recording pill.
        desk.controller->showNotice("Recording stops in 15 seconds");
        QCOMPARE(desk.model.phase(), Phase::message("Recording stops in 15 seconds"));
        desk.desktop.advance(1);
        if (endedMeanwhile) {
            desk.controller->setWorking("Transcribing…");
        }
        desk.desktop.advance(2);
        // Three seconds after the notice the phase is back to recording, or working when that was
        // set meanwhile; the pill stays visible either way.
        QCOMPARE(desk.model.phase(),
                 endedMeanwhile ? Phase::working("Transcribing…") : Phase::recording());
        QVERIFY(desk.model.visible());
    }

    void polishingStaysUntilHiddenAndInPlaceChangesDoNotMove() {
        Desk desk;
        desk.setCaret(caretA);
        desk.controller->showPolishing("Polishing…", true);
        QVERIFY(desk.model.promptMode());
        desk.desktop.advance(10);
        // Ten seconds on, no hide is logged: polishing does not time out.
        QCOMPARE(desk.log, (QStringList{"0.00 show", "0.00 visible"}));

        desk.setCaret(caretB);
        const int lookups = desk.lookups();
        desk.controller->showPolishing("Writing prompt…", false);
        desk.controller->setWorking("Transcribing…");
        desk.controller->setPromptMode(true);
        // None of these calls looks the caret up again.
        QCOMPARE(desk.lookups(), lookups);
        QCOMPARE(desk.model.phase(), Phase::working("Transcribing…"));
        QVERIFY(desk.model.promptMode());
        // Nor does the pill move to the new caret.
        QCOMPARE(desk.origin(), aboveA);
        QCOMPARE(desk.log, (QStringList{"0.00 show", "0.00 visible"}));
    }

    // Without a caret the pill follows the pointer, one reposition per 1/60 s tick, setting
    // the frame only when it changes, until the window goes.
    void pointerFollowing() {
        Desk desk;
        desk.setCaret(std::nullopt);
        desk.desktop.workspace.mouse = QPointF(500, 500);
        desk.controller->show(false);
        // Pointer anchor: 500 − 210 = 290 and 500 − 12 = 488.
        QCOMPARE(desk.origin(), QPointF(290, 488));

        // Just over one tick, so each advance passes one 1/60 s boundary.
        const double tick = 1.0 / 60 + 1e-6;
        for (int step = 1; step <= 5; ++step) {
            desk.desktop.workspace.mouse.rx() += 10;
            desk.desktop.advance(tick);
            QCOMPARE(desk.origin(), QPointF(290 + 10 * step, 488));
        }
        // With the pointer still, a further second of ticks sets no new frame.
        const qsizetype framesSet = desk.window.frames.size();
        desk.desktop.advance(1);
        QCOMPARE(desk.window.frames.size(), framesSet);

        desk.controller->hide(0);
        desk.desktop.advance(0.3);
        // 0.3 s covers the 0.2 s exit, after which no timer remains, following included.
        QCOMPARE(desk.desktop.clock.scheduledTimers(), 0);
        desk.desktop.workspace.mouse = QPointF(900, 900);
        desk.desktop.advance(1);
        QCOMPARE(desk.window.frames.size(), framesSet);
    }

    void caretFoundByTheRetryStopsFollowing() {
        Desk desk;
        desk.setCaret(std::nullopt);
        desk.desktop.workspace.mouse = QPointF(500, 500);
        desk.controller->show(false);
        desk.desktop.advance(0.05);
        desk.setCaret(caretA);
        desk.desktop.advance(0.05);
        // The retry runs at 0.12 s, so at 0.10 the pill still sits at the pointer.
        QCOMPARE(desk.origin(), QPointF(290, 488));  // still at the pointer before 0.12 s
        desk.desktop.advance(0.03);
        // At 0.13 the retry has found the caret and moved the pill above it.
        QCOMPARE(desk.origin(), aboveA);

        desk.desktop.workspace.mouse = QPointF(900, 900);
        desk.desktop.advance(1);
        QCOMPARE(desk.origin(), aboveA);
        // Once placed at a caret the pill no longer follows the pointer and keeps no timer.
        QCOMPARE(desk.desktop.clock.scheduledTimers(), 0);
    }

    void reposition_data() {
        QTest::addColumn<QList<QRectF>>("screens");
        QTest::addColumn<Rect>("caret");  // none: the pointer is the anchor
        QTest::addColumn<QPointF>("mouse");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<bool>("below");

        const QList<QRectF> one{QRectF(0, 0, 1920, 1080)};
        const QPointF anywhere(1000, 100);
        QTest::newRow("caret: above it") << one << Rect(caretA) << anywhere << aboveA << false;
        // Near the top the pill goes below the caret: origin y 1040 − 84 = 956.
        QTest::newRow("caret near the top: capsule 4 under it")
            << one << Rect(QRectF(500, 1040, 1, 18)) << anywhere << QPointF(290.5, 956) << true;
        QTest::newRow("pointer: above it")
            << one << Rect() << QPointF(500, 500) << QPointF(290, 488) << false;
        QTest::newRow("pointer near the top: capsule 22 under it")
            << one << Rect() << QPointF(500, 1070) << QPointF(290, 968) << true;
        // Centred, x would be 50.5 − 210 = −159.5; the window may reach only 110 past the screen
        // edge, so it stops at −110.
        QTest::newRow("caret 50 from the left edge: 110 past it")
            << one << Rect(QRectF(50, 500, 1, 18)) << anywhere << QPointF(-110, 506) << false;
        // On the right the limit is 1920 − 420 + 110 = 1610.
        QTest::newRow("caret near the right edge: 110 past it")
            << one << Rect(QRectF(1900, 500, 1, 18)) << anywhere << QPointF(1610, 506) << false;
        // The left screen spans x −1280 to 0, so x stops at −1280 − 110 = −1390; on that 1024-high
        // screen the caret is near the top, so the pill goes below.
        QTest::newRow("lower screen to the left: its own edges")
            << QList<QRectF>{one.first(), QRectF(-1280, 0, 1280, 1024)}
            << Rect(QRectF(-1270, 1000, 1, 18)) << anywhere << QPointF(-1390, 916) << true;
        // The pointer is off every screen, so the main screen's edges clamp x to 1610.
        QTest::newRow("pointer on no screen: the main one")
            << one << Rect() << QPointF(3000, 1075) << QPointF(1610, 973) << true;
        // 5000 − 210 = 4790 and 5000 − 12 = 4988, with no screen to clamp to.
        QTest::newRow("no screens: unclamped, above")
            << QList<QRectF>{} << Rect() << QPointF(5000, 5000) << QPointF(4790, 4988) << false;
    }
    void reposition() {
        QFETCH(QList<QRectF>, screens);
        QFETCH(Rect, caret);
        QFETCH(QPointF, mouse);
        QFETCH(QPointF, origin);
        QFETCH(bool, below);
        Desk desk;
        desk.desktop.workspace.screens = screens;
        desk.desktop.workspace.mouse = mouse;
        desk.setCaret(caret);
        desk.controller->show(false);
        // Every case here expects a 420 × 96 window; only the origin differs.
        QCOMPARE(desk.window.frame(), QRectF(origin, QSizeF(420, 96)));
        QCOMPARE(desk.model.placeBelow(), below);
    }

    // Panels and docks take their part of the screen away from the pill.
    void placementKeepsToTheVisibleFrame_data() {
        QTest::addColumn<QList<QRectF>>("visible");
        QTest::addColumn<QRectF>("caret");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<bool>("below");
        const QRectF nearTop(500, 960, 1, 18);
        QTest::newRow("no panel: above the caret")
            << QList<QRectF>{} << nearTop << QPointF(290.5, 966) << false;
        // The visible frame ends at 1040, so a caret from 960 to 978 leaves no room above and the
        // pill goes under: 960 − 84 = 876.
        QTest::newRow("top panel: under the caret")
            << QList<QRectF>{QRectF(0, 0, 1920, 1040)} << nearTop << QPointF(290.5, 876) << true;
        // The limit is measured from the visible frame's left edge: 60 − 110 = −50.
        QTest::newRow("dock on the left: 110 past its edge")
            << QList<QRectF>{QRectF(60, 0, 1860, 1080)} << QRectF(50, 500, 1, 18)
            << QPointF(-50, 506) << false;
    }

    // The capsule stays whole by its real width: a wide message reaches less far past the edge.
    void aWideCapsuleStaysWholeOnScreen_data() {
        QTest::addColumn<double>("capsule");
        QTest::addColumn<QRectF>("caret");
        QTest::addColumn<double>("x");
        // Half the spare width, (420 − 200) / 2 = 110, may hang past the edge.
        QTest::newRow("narrow, left edge") << 200.0 << QRectF(0, 500, 1, 18) << -110.0;
        // (420 − 300) / 2 = 60 past the left edge.
        QTest::newRow("message, left edge") << 300.0 << QRectF(0, 500, 1, 18) << -60.0;
        // 1920 − 420 + 60 = 1560.
        QTest::newRow("message, right edge") << 300.0 << QRectF(1919, 500, 1, 18) << 1560.0;
        // A capsule wider than the window leaves nothing to hang past, so the window starts at the
        // edge.
        QTest::newRow("wider than the window") << 440.0 << QRectF(0, 500, 1, 18) << 0.0;
    }
    void aWideCapsuleStaysWholeOnScreen() {
        QFETCH(double, capsule);
        QFETCH(QRectF, caret);
        QFETCH(double, x);
        Desk desk;
        desk.desktop.workspace.screens = {QRectF(0, 0, 1920, 1080)};
        desk.setCaret(caret);
        desk.controller->showMessage("2 saved dictations couldn't be transcribed");
        // Set after the message is shown, so the width change alone moves the window.
        desk.model.setCapsuleWidth(capsule);  // the view reports the message's width
        QCOMPARE(desk.window.frame().x(), x);
    }
    void placementKeepsToTheVisibleFrame() {
        QFETCH(QList<QRectF>, visible);
        QFETCH(QRectF, caret);
        QFETCH(QPointF, origin);
        QFETCH(bool, below);
        Desk desk;
        desk.desktop.workspace.screens = {QRectF(0, 0, 1920, 1080)};
        desk.desktop.workspace.visible = visible;
        desk.setCaret(caret);
        desk.controller->show(false);
        QCOMPARE(desk.window.frame(), QRectF(origin, QSizeF(420, 96)));
        QCOMPARE(desk.model.placeBelow(), below);
    }

    void stepsDueAfterTheControllerIsGoneDoNothing() {
        Desk desk;
        desk.setCaret(std::nullopt);
        desk.controller->show(false);
        desk.controller->hide(0.5);
        // Destroys the controller while the delayed hide is still due at 0.5 s.
        desk.controller.reset();
        desk.setCaret(caretA);
        desk.desktop.advance(2);
        // Nothing due afterwards runs: no visible, hidden or out entry is logged and no second
        // frame is set, though a caret is now available.
        QCOMPARE(desk.log, QStringList{"0.00 show"});
        QCOMPARE(desk.window.frames.size(), 1);
    }
};

QTEST_GUILESS_MAIN(OverlayControllerTest)
#include "tst_overlaycontroller.moc"
