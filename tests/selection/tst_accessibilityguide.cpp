/*
 * Drives the accessibility guide on a simulated desktop where the app starts without accessibility
 * access. The tests check where the card and coaching windows land and which settings window the
 * guide follows. They also check how the step, text and link move through drops, misses, resets
 * and the grant, and when the guide arms, hides, fades and disarms. Each test builds a fresh
 * Fixture, arms the guide, brings the settings application forward and moves the simulated clock.
 * advance() runs the guide's ticks, while runPosted() only runs work queued for the next turn,
 * which is when the views become visible. Usage events pass through a real AppEvents over fake
 * HTTP and auth, so tests can count what was recorded.
 */
#include <QTest>

#include "FakeAuthSession.h"
#include "FakeHttpTransport.h"
#include "platform/sim/SimDesktop.h"
#include "selection/AccessibilityGuide.h"
#include "selection/GuidePanel.h"
#include "service/AppEvents.h"
#include "service/Backend.h"

using namespace Qt::StringLiterals;
using Step = GuideModel::Step;

namespace {

// A guide window that remembers what was done to it.
class FakePanel : public GuidePanel {
public:
    QRectF frame() const override { return m_frame; }
    // Counts every write, even one that repeats the current frame, so tests can check that frames
    // are written only when the window moves.
    void setFrame(const QRectF& frame) override {
        m_frame = frame;
        frameWrites += 1;
    }
    void orderFront() override { onScreen = true; }
    void orderOut() override { onScreen = false; }
    // Records whether clicks pass through the card; starting a drag turns this on and ending it
    // turns it off again (see eventsAndDrag).
    void setIgnoresMouseEvents(bool ignores) override { ignoresMouse = ignores; }

    bool onScreen = false;
    bool ignoresMouse = false;
    int frameWrites = 0;

private:
    QRectF m_frame;
};

// Windows are tied to an application by process identifier: 3000 owns the settings windows, and
// activating Editor (2000) puts the settings application behind another.
const RunningApplication settingsApp{u"org.gnome.Settings"_s, 3000, u"Settings"_s};
const RunningApplication editorApp{u"org.example.Editor"_s, 2000, u"Editor"_s};
// The icon tile as the card lays it out: 16 in from the left, 17 down from the top.
const QRectF tile(16, 17, 66, 66);

// A guide on a simulated desktop without access, with real usage events behind it.
struct Fixture {
    // Starting without access gives arming work to do; the tile frame is what the coaching route's
    // x and tileTop are measured from.
    Fixture() {
        desktop.accessibility.trusted = false;
        guide.model().setTileFrame(tile);
    }

    /// Opens a settings window and brings the settings application to the front.
    void openSettings(const QRectF& frame = QRectF(100, 200, 1000, 700)) {
        desktop.windows.add(settingsApp.processIdentifier, frame);
        desktop.workspace.activate(settingsApp);
        // Activation queues the views' appearance for the next turn; runPosted() carries out that
        // queued work without a call to advance().
        desktop.clock.runPosted();
    }
    /// Arms with the settings window in front and lets the card appear.
    void armInSettings() {
        openSettings();
        // Arming after the window is already in front: the guide must pick up the settings
        // application that is active at that moment.
        guide.arm();
        desktop.clock.runPosted();
    }
    // Plays the card's side of a drag: dragEnded(true) means the icon landed on the list, and
    // false means it was dropped elsewhere.
    void drag(bool accepted) {
        guide.model().dragStarted();
        guide.model().dragEnded(accepted);
    }
    // Counts queued usage events of one name, so a repeated show or drag can be checked for
    // duplicates.
    int recorded(AppEventName name) const {
        int count = 0;
        for (const AppEvent& event : events.state().queue) {
            count += event.name == name ? 1 : 0;
        }
        return count;
    }

    // Members are built in declaration order, so the transport, auth and desktop exist before the
    // backend and events that take them. Both panels exist before the guide's constructor receives
    // them.
    SimDesktop desktop;
    FakeAuthSession auth{FakeAuthSession::user(u"ada"_s)};
    FakeHttpTransport http;
    Backend backend{http, auth, desktop.bundle, u"6.1.0"_s};
    AppEvents events{backend,       auth,           desktop.clock, desktop.accessibility,
                     desktop.audio, desktop.bundle, desktop.paths};
    FakePanel card;
    FakePanel coach;
    AccessibilityGuide guide{
        desktop.clock, desktop.workspace, desktop.accessibility, desktop.windows, events, card,
        coach};
};

}  // namespace

class TestAccessibilityGuide : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void settingsWindowChoice_data();
    void settingsWindowChoice();
    void steps_data();
    void steps();
    void armedWithAccessDoesNothing();
    void waitsForTheSettingsApplication();
    void noticesTheGrantWithinAThirdOfASecond();
    void switchingAway_data();
    void switchingAway();
    void hideWaitsForTheFadeAndShowCancelsIt();
    void resetOfferNeedsTwentyUninterruptedSeconds();
    void eventsAndDrag();
};

void TestAccessibilityGuide::placement_data() {
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QList<QRectF>>("screens");
    QTest::addColumn<QList<QRectF>>("visibleFrames");
    QTest::addColumn<QRectF>("card");

    // The card is 456 by 100, and its top is 14 below the window's top unless that is less than 8
    // below the top of the visible frame. In the wide row that gives 200 + 14 = 214.
    const QList<QRectF> one{QRectF(0, 0, 1920, 1080)};
    const QList<QRectF> oneWithPanel{QRectF(0, 40, 1920, 1040)};
    // Centred over the part right of the sidebar: 100 + 230 + (1000 - 230 - 456) / 2.
    QTest::newRow("wide window") << QRectF(100, 200, 1000, 700) << one << one
                                 << QRectF(487, 214, 456, 100);
    // Centring would give 337: the right edge stays 12 inside the window instead.
    QTest::newRow("narrow window")
        << QRectF(100, 200, 700, 500) << one << one << QRectF(332, 214, 456, 100);
    // At 710 wide the centred left, 330 + (710 − 230 − 456) / 2 = 342, equals the right-edge rule,
    // 810 − 12 − 456 = 342.
    QTest::newRow("710 wide: both rules agree")
        << QRectF(100, 200, 710, 500) << one << one << QRectF(342, 214, 456, 100);
    // The window's top plus 14 gives 24, above the visible frame's top of 40, so the card drops to
    // 40 + 8 = 48.
    QTest::newRow("low window over a bottom panel")
        << QRectF(100, 10, 1000, 700) << one << oneWithPanel << QRectF(487, 48, 456, 100);
    // With no visible frames the screen's own top of 0 is the limit: −50 + 14 = −36 is raised to 0
    // + 8.
    QTest::newRow("below the screen, work area unknown")
        << QRectF(100, -50, 1000, 700) << one << QList<QRectF>{} << QRectF(487, 8, 456, 100);
    // The window lies on the second screen, so that screen's frames count: x = 2000 + 230 + (900 −
    // 230 − 456) / 2 = 2337, and y rises from 5 + 14 = 19 to 30 + 8 = 38.
    QTest::newRow("second screen")
        << QRectF(2000, 5, 900, 600)
        << QList<QRectF>{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)}
        << QList<QRectF>{QRectF(0, 0, 1920, 1080), QRectF(1920, 30, 1280, 994)}
        << QRectF(2337, 38, 456, 100);
}

void TestAccessibilityGuide::placement() {
    QFETCH(QRectF, window);
    QFETCH(QList<QRectF>, screens);
    QFETCH(QList<QRectF>, visibleFrames);
    QFETCH(QRectF, card);
    Fixture f;
    f.desktop.workspace.screens = screens;
    f.desktop.windows.visible = visibleFrames;
    // Arming comes before the window exists; opening it then activates the settings application
    // and shows the guide.
    f.guide.arm();
    f.openSettings(window);

    // The card window is 36 larger than the card on every side, e.g. (451, 178, 528, 172) in the
    // wide row; the coaching window covers exactly the settings window.
    QCOMPARE(f.card.frame(), card.adjusted(-36, -36, 36, 36));
    QCOMPARE(f.coach.frame(), window);
    // The route is in the coaching layer's space: from the window's top-left, y downward.
    const CoachRoute route = f.guide.model().route();
    // Wide row: x = 487 − 100 + 49 = 436, the tile's centre from the window's left edge; tileTop =
    // 900 − 314 + 17 = 603.
    QCOMPARE(route.x, card.left() - window.left() + tile.center().x());
    QCOMPARE(route.tileTop, window.bottom() - card.bottom() + tile.top());
    // Landing and tip are the same in every row, whatever the window or screen geometry.
    QCOMPARE(route.landing, 170.0);
    QCOMPARE(route.tip, 205.0);

    // Thirty ticks a second write the frames only when the window moves.
    f.desktop.advance(1);
    // A second of ticks over a still window leaves only the single write made when the guide
    // appeared.
    QCOMPARE(f.card.frameWrites, 1);
    QCOMPARE(f.coach.frameWrites, 1);
    // A 10-pixel move plus one tick (1/30 s, about 0.033) rewrites the card. The route is measured
    // from the window, so it stays the same.
    f.desktop.windows.windows[0].frame = window.translated(10, 0);
    f.desktop.advance(0.04);
    QCOMPARE(f.card.frameWrites, 2);
    QCOMPARE(f.guide.model().route(), route);
}

void TestAccessibilityGuide::settingsWindowChoice_data() {
    QTest::addColumn<QList<WindowList::Window>>("windows");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QRectF>("expected");  // null: the guide stays hidden

    using W = WindowList::Window;
    // Each window lists a number, its owning process, an empty field, its layer, and bounds that
    // may be missing.
    const qint64 pid = settingsApp.processIdentifier;
    const QRectF small(100, 100, 800, 500);
    const QRectF large(100, 100, 1000, 700);
    // Area decides: 1000 × 700 beats 800 × 500 whatever the order.
    QTest::newRow("largest wins") << QList<W>{{1, pid, {}, 0, small}, {2, pid, {}, 0, large}}
                                  << true << large;
    // Both are 800 × 500, so the one earlier in the list is kept.
    QTest::newRow("equal areas: the first")
        << QList<W>{{1, pid, {}, 0, small}, {2, pid, {}, 0, small.translated(50, 0)}} << true
        << small;
    // Only window 4 qualifies, because 1 belongs to process 2000, 2 is on layer 3 and 3 has no
    // bounds; so the smaller window wins.
    QTest::newRow("other processes, other layers and unreadable bounds are skipped")
        << QList<W>{{1, 2000, {}, 0, large},
                    {2, pid, {}, 3, large},
                    {3, pid, {}, 0, std::nullopt},
                    {4, pid, {}, 0, small}}
        << true << small;
    QTest::newRow("no window of it") << QList<W>{{1, 2000, {}, 0, large}} << true << QRectF();
    // The settings window exists but the list cannot be read, which hides the guide just as having
    // no window does.
    QTest::newRow("window list unavailable")
        << QList<W>{{1, pid, {}, 0, large}} << false << QRectF();
}

void TestAccessibilityGuide::settingsWindowChoice() {
    QFETCH(QList<WindowList::Window>, windows);
    QFETCH(bool, available);
    QFETCH(QRectF, expected);
    Fixture f;
    f.desktop.windows.windows = windows;
    f.desktop.windows.available = available;
    f.guide.arm();
    // Activation comes after arming here, and 0.1 s covers the ticks that look for the window.
    f.desktop.workspace.activate(settingsApp);
    f.desktop.advance(0.1);

    // The guide follows the settings application even when there is no window to show over.
    QCOMPARE(f.guide.isTracking(), true);
    QCOMPARE(f.guide.model().visible(), !expected.isNull());
    QCOMPARE(f.coach.onScreen, !expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(f.coach.frame(), expected);
    }
}

void TestAccessibilityGuide::steps_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("link");

    const QString dragLine = u"Hold it, move it onto the list, and let go."_s;
    const QString missedLine = u"Drag the icon higher, onto the list above."_s;
    const QString confirmLine =
        u"If your desktop asks, confirm it. Then turn on Voxlin's switch."_s;
    const QString resetLink = u"Already on but not working?"_s;
    // steps() replays each script after armInSettings(); each row names the step reached, the
    // first line of text and the link.
    QTest::newRow("armed") << QStringList{} << Step::drag << dragLine << QString();
    QTest::newRow("dropped on the list")
        << QStringList{u"drop"_s} << Step::confirm << confirmLine << u"Didn't work?"_s;
    QTest::newRow("dropped elsewhere")
        << QStringList{u"miss"_s} << Step::missed << missedLine << QString();
    QTest::newRow("missed, then dropped")
        << QStringList{u"miss"_s, u"drop"_s} << Step::confirm << confirmLine << u"Didn't work?"_s;
    // "retry" plays the "Didn't work?" link, which returns to the drag step and drops the link.
    QTest::newRow("didn't work starts over")
        << QStringList{u"drop"_s, u"retry"_s} << Step::drag << dragLine << QString();
    // Twenty seconds on the drag step bring the reset link; the next row shows the confirm step
    // keeps its own link instead.
    QTest::newRow("offer after 20 s")
        << QStringList{u"wait"_s} << Step::drag << dragLine << resetLink;
    QTest::newRow("no reset link in confirm")
        << QStringList{u"drop"_s, u"wait"_s} << Step::confirm << confirmLine << u"Didn't work?"_s;
    // Resetting from the missed step after the wait leads to the cleared step, with its own line
    // and no link.
    QTest::newRow("reset clears the entry")
        << QStringList{u"miss"_s, u"wait"_s, u"reset"_s} << Step::cleared
        << u"The old entry is gone. Now add Voxlin again."_s << QString();
    // After a reset, drops behave as on the drag step: a miss goes to missed and a hit to confirm.
    QTest::newRow("cleared, then dropped elsewhere")
        << QStringList{u"wait"_s, u"reset"_s, u"miss"_s} << Step::missed << missedLine << QString();
    QTest::newRow("cleared, then dropped on the list")
        << QStringList{u"wait"_s, u"reset"_s, u"drop"_s} << Step::confirm << confirmLine
        << u"Didn't work?"_s;
    // Granting access reaches ready from both confirm and drag, and any link is dropped.
    QTest::newRow("grant from confirm") << QStringList{u"drop"_s, u"grant"_s} << Step::ready
                                        << u"Hold Alt anywhere and start talking."_s << QString();
    QTest::newRow("grant from drag, offer up")
        << QStringList{u"wait"_s, u"grant"_s} << Step::ready
        << u"Hold Alt anywhere and start talking."_s << QString();
}

void TestAccessibilityGuide::steps() {
    QFETCH(QStringList, script);
    QFETCH(Step, step);
    QFETCH(QString, firstLine);
    QFETCH(QString, link);
    Fixture f;
    f.armInSettings();
    for (const QString& action : script) {
        if (action == "drop"_L1 || action == "miss"_L1) {
            f.drag(action == "drop"_L1);
        } else if (action == "retry"_L1) {
            // Stands in for clicking "Didn't work?" by setting the drag step directly.
            f.guide.model().setStep(Step::drag);
        } else if (action == "wait"_L1) {
            // Twenty seconds of ticks reach the mark at which the reset offer comes due.
            f.desktop.advance(20);
        } else if (action == "reset"_L1) {
            f.guide.resetEntry();
        } else if (action == "grant"_L1) {
            f.desktop.accessibility.trusted = true;
            // 0.34 s covers ten ticks at 30 a second, enough for one access check to run (see
            // noticesTheGrantWithinAThirdOfASecond).
            f.desktop.advance(0.34);
        }
    }
    const GuideModel& model = f.guide.model();
    QCOMPARE(model.step(), step);
    QCOMPARE(model.lines().value(0), firstLine);
    QCOMPARE(model.link(), link);
    // Only the steps that ask for a drag show the tile and the path to the list.
    const bool pathStep = step == Step::drag || step == Step::missed || step == Step::cleared;
    QCOMPARE(model.showsTile(), pathStep);
    QCOMPARE(model.showsPath(), pathStep);
}

void TestAccessibilityGuide::armedWithAccessDoesNothing() {
    Fixture f;
    f.desktop.accessibility.trusted = true;
    f.guide.arm();
    f.openSettings();
    f.desktop.advance(1);

    // With access already granted, arming has no effect: nothing is armed, tracked or shown, and
    // no usage event is queued.
    QVERIFY(!f.guide.isArmed());
    QVERIFY(!f.guide.isTracking());
    QVERIFY(!f.card.onScreen);
    QVERIFY(!f.guide.model().visible());
    QVERIFY(f.events.state().queue.isEmpty());
}

void TestAccessibilityGuide::waitsForTheSettingsApplication() {
    Fixture f;
    f.desktop.windows.add(settingsApp.processIdentifier, QRectF(100, 200, 1000, 700));
    f.desktop.workspace.activate(editorApp);
    f.guide.arm();
    // Five seconds with another application in front leave the guide armed but following nothing.
    f.desktop.advance(5);
    QVERIFY(f.guide.isArmed());
    QVERIFY(!f.guide.isTracking());
    QVERIFY(!f.card.onScreen);

    f.desktop.workspace.activate(settingsApp);
    // The windows come up at once, the views on the next turn.
    QVERIFY(f.card.onScreen && f.coach.onScreen);
    QVERIFY(!f.guide.model().visible());
    f.desktop.clock.runPosted();
    QVERIFY(f.guide.model().visible());
    // Coaching is on as soon as the views appear, before any hover or drag.
    QVERIFY(f.guide.model().coaching());
}

void TestAccessibilityGuide::noticesTheGrantWithinAThirdOfASecond() {
    Fixture f;
    f.armInSettings();  // the first tick asks at once
    // 0.01 s keeps the clock short of tick 1, so the grant falls after the first check and before
    // the next.
    f.desktop.advance(0.01);
    f.desktop.accessibility.trusted = true;
    f.desktop.advance(0.3);  // ticks 1 to 9 do not ask
    // Still on the drag step, because no check has run since the grant.
    QCOMPARE(f.guide.model().step(), Step::drag);
    f.desktop.advance(0.03);  // tick 10 does
    QCOMPARE(f.guide.model().step(), Step::ready);
    // Reaching ready hides the path at once.
    QVERIFY(!f.guide.model().showsPath());

    // The ready step stays up for two seconds: still visible at 1.9 s, then hidden and disarmed at
    // 2.0 s.
    f.desktop.advance(1.9);
    QVERIFY(f.guide.model().visible());
    f.desktop.advance(0.1);
    QVERIFY(!f.guide.isArmed());
    QVERIFY(!f.guide.model().visible());
    // The card window outlives the views until the 0.18 s fade ends.
    QVERIFY(f.card.onScreen);
    f.desktop.advance(0.18);
    QVERIFY(!f.card.onScreen && !f.coach.onScreen);

    // Once disarmed, returning to the settings application shows nothing and starts no tracking.
    f.desktop.workspace.activate(editorApp);
    f.desktop.workspace.activate(settingsApp);
    f.desktop.advance(1);
    QVERIFY(!f.card.onScreen);
    QVERIFY(!f.guide.isTracking());
}

void TestAccessibilityGuide::switchingAway_data() {
    QTest::addColumn<bool>("granted");
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("staysArmed");
    // Only ready disarms on leaving; confirm and missed keep the guide armed, so it returns on the
    // same step.
    QTest::newRow("confirm only hides") << false << Step::confirm << true;
    QTest::newRow("missed only hides") << false << Step::missed << true;
    QTest::newRow("ready disarms") << true << Step::ready << false;
}

void TestAccessibilityGuide::switchingAway() {
    QFETCH(bool, granted);
    QFETCH(Step, step);
    QFETCH(bool, staysArmed);
    Fixture f;
    f.armInSettings();
    if (granted) {
        f.desktop.accessibility.trusted = true;
        f.desktop.advance(0.34);
    } else {
        // drag(true) reaches confirm and drag(false) reaches missed.
        f.drag(step == Step::confirm);
    }
    QCOMPARE(f.guide.model().step(), step);

    // Leaving hides the views and stops tracking at once; the windows go after the 0.18 s fade,
    // which 0.2 s covers.
    f.desktop.workspace.activate(editorApp);
    QVERIFY(!f.guide.isTracking());
    QVERIFY(!f.guide.model().visible());
    QCOMPARE(f.guide.isArmed(), staysArmed);
    f.desktop.advance(0.2);
    QVERIFY(!f.card.onScreen);

    // Returning brings the guide back, on the step it had, only if it stayed armed.
    f.desktop.workspace.activate(settingsApp);
    f.desktop.clock.runPosted();
    QCOMPARE(f.guide.model().visible(), staysArmed);
    QCOMPARE(f.card.onScreen, staysArmed);
    QCOMPARE(f.guide.model().step(), step);
}

void TestAccessibilityGuide::hideWaitsForTheFadeAndShowCancelsIt() {
    Fixture f;
    f.armInSettings();
    // Kept so the same window can be put back later.
    const QList<WindowList::Window> windows = f.desktop.windows.windows;

    // The window is minimised: the views fade, the windows leave 0.18 s later.
    f.desktop.windows.windows.clear();
    // One tick notices the window is gone and starts the fade.
    f.desktop.advance(0.04);
    QVERIFY(!f.guide.model().visible());
    QVERIFY(f.card.onScreen);
    // Counted from the first check, the windows are still up at 0.21 s and gone at 0.22 s.
    f.desktop.advance(0.17);
    QVERIFY(f.card.onScreen);
    f.desktop.advance(0.01);
    QVERIFY(!f.card.onScreen && !f.coach.onScreen);
    QVERIFY(f.guide.isTracking());

    // Back again; then gone and back within the fade: the windows never leave.
    f.desktop.windows.windows = windows;
    f.desktop.advance(0.04);
    QVERIFY(f.guide.model().visible() && f.card.onScreen);
    // Disappearing and returning within the fade cancels the pending removal, so a second later
    // both windows are still on screen.
    f.desktop.windows.windows.clear();
    f.desktop.advance(0.04);
    QVERIFY(!f.guide.model().visible());
    f.desktop.windows.windows = windows;
    f.desktop.advance(0.04);
    QVERIFY(f.guide.model().visible());
    f.desktop.advance(1);
    QVERIFY(f.card.onScreen && f.coach.onScreen);
}

void TestAccessibilityGuide::resetOfferNeedsTwentyUninterruptedSeconds() {
    Fixture f;
    f.armInSettings();
    // Nineteen seconds on screen, then a switch away and back, restarts the count from zero.
    f.desktop.advance(19);
    f.desktop.workspace.activate(editorApp);
    f.desktop.workspace.activate(settingsApp);
    f.desktop.clock.runPosted();
    // At 19.9 s after returning the offer is still off; at 20.1 s it is on.
    f.desktop.advance(19.9);
    QVERIFY(!f.guide.model().offerReset());
    f.desktop.advance(0.2);
    QVERIFY(f.guide.model().offerReset());

    // Using the reset withdraws the offer, sets resetUsed and records exactly one
    // accessibilityReset event.
    f.guide.resetEntry();
    QVERIFY(!f.guide.model().offerReset());
    QVERIFY(f.events.state().resetUsed);
    QCOMPARE(f.recorded(AppEventName::accessibilityReset), 1);

    // Shown again for 20 s, the offer is back; arming again withdraws it.
    f.desktop.workspace.activate(editorApp);
    f.desktop.workspace.activate(settingsApp);
    f.desktop.clock.runPosted();
    f.desktop.advance(20);
    QVERIFY(f.guide.model().offerReset());
    // Calling arm() again returns to the drag step and withdraws the offer.
    f.guide.arm();
    QVERIFY(!f.guide.model().offerReset());
    QCOMPARE(f.guide.model().step(), Step::drag);
}

void TestAccessibilityGuide::eventsAndDrag() {
    Fixture f;
    f.armInSettings();
    // The guide is shown again after a switch away and again after disarm and rearm, yet only one
    // accessibilityGuideShown event is recorded.
    f.desktop.workspace.activate(editorApp);
    f.desktop.workspace.activate(settingsApp);
    f.desktop.clock.runPosted();
    f.guide.disarm();
    f.guide.arm();
    f.desktop.clock.runPosted();
    QVERIFY(f.guide.model().visible());
    QCOMPARE(f.recorded(AppEventName::accessibilityGuideShown), 1);
    QVERIFY(f.events.state().guideShown);

    GuideModel& model = f.guide.model();
    // Hovering over the card pauses coaching.
    model.setHovering(true);
    QVERIFY(!model.coaching());
    // Starting a drag makes the card ignore the mouse and adds to drags.
    model.dragStarted();
    QVERIFY(model.isDragging());
    QVERIFY(f.card.ignoresMouse);
    QCOMPARE(f.events.state().drags, 1);
    // A missed drop ends both the drag and the hover, gives the mouse back, restarts coaching and
    // counts one missed drag.
    model.dragEnded(false);
    QVERIFY(!model.isDragging() && !model.isHovering());
    QVERIFY(!f.card.ignoresMouse);
    QVERIFY(model.coaching());
    QCOMPARE(f.events.state().missedDrags, 1);
    // A hit adds to drags but not to missedDrags; the two drags, one miss and one hit, give two
    // accessibilityIconDragged events.
    f.drag(true);
    QCOMPARE(f.events.state().drags, 2);
    QCOMPARE(f.events.state().missedDrags, 1);
    QCOMPARE(f.recorded(AppEventName::accessibilityIconDragged), 2);
}

QTEST_GUILESS_MAIN(TestAccessibilityGuide)
#include "tst_accessibilityguide.moc"
