/*
 * Checks how Stagger staggers elements in time and space, and that Motion shares its reduce-motion
 * setting across instances. The delays take a fractional place in the layout and grow up to a cap.
 * The handover test bounds the latest possible exit against the page removal. Look maps arrival,
 * leaving, nesting depth and reduced motion to opacity, scale and vertical offset.
 */
#include <QSignalSpy>
#include <QTest>

#include "window/models/Motion.h"
#include "window/models/Stagger.h"

class TestStagger : public QObject {
    Q_OBJECT

private slots:
    // The rows imply 45 ms per place, capped at place 7: place 3 gives 135, place 0.6 gives 27,
    // place 7 gives 315, and place 12 still gives 315.
    void entranceDelayGrowsUntilPlaceSeven_data() {
        QTest::addColumn<double>("place");
        QTest::addColumn<int>("ms");
        QTest::newRow("header") << 0.0 << 0;
        QTest::newRow("place 3") << 3.0 << 135;
        QTest::newRow("sidebar button") << 0.6 << 27;
        QTest::newRow("place 7") << 7.0 << 315;
        QTest::newRow("place 12 waits no longer") << 12.0 << 315;
    }
    void entranceDelayGrowsUntilPlaceSeven() {
        QFETCH(double, place);
        QFETCH(int, ms);
        QCOMPARE(Stagger::entranceDelayMs(place), ms);
    }

    // The rows imply 16 ms per place, capped at place 5: place 2.5 gives 40, and both place 5 and
    // place 12 give 80.
    void exitDelayGrowsUntilPlaceFive_data() {
        QTest::addColumn<double>("place");
        QTest::addColumn<int>("ms");
        QTest::newRow("header") << 0.0 << 0;
        QTest::newRow("place 2.5") << 2.5 << 40;
        QTest::newRow("place 5") << 5.0 << 80;
        QTest::newRow("place 12") << 12.0 << 80;
    }
    void exitDelayGrowsUntilPlaceFive() {
        QFETCH(double, place);
        QFETCH(int, ms);
        QCOMPARE(Stagger::exitDelayMs(place), ms);
    }

    // Place 1000 lies past the cap, so this bounds the longest exit. With the 80 ms cap above,
    // leaveMs can be at most 120.
    void everyElementIsGoneWithinTheHandover() {
        // The old page is removed 0.2 s after the switch; the last element must be gone by then.
        QVERIFY(Stagger::exitDelayMs(1000) + Stagger::leaveMs <= 200);
    }

    // An element is transparent whenever it has not arrived or is leaving. Depth 0 moves
    // vertically instead, entering from 12 below and leaving 6 above. Any depth above 0 scales
    // from or to 0.94. With reduce set, only opacity changes.
    void look_data() {
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("leaving");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("offsetY");
        QTest::newRow("top level, not yet arrived, rises")
            << false << false << 0 << false << 0.0 << 1.0 << 12.0;
        QTest::newRow("top level, shown") << true << false << 0 << false << 1.0 << 1.0 << 0.0;
        QTest::newRow("top level, leaving, moves up")
            << true << true << 0 << false << 0.0 << 1.0 << -6.0;
        QTest::newRow("nested, not yet arrived, grows")
            << false << false << 1 << false << 0.0 << 0.94 << 0.0;
        QTest::newRow("nested, leaving, shrinks")
            << true << true << 2 << false << 0.0 << 0.94 << 0.0;
        QTest::newRow("nested, shown") << true << false << 1 << false << 1.0 << 1.0 << 0.0;
        QTest::newRow("reduced, top level, only fades")
            << false << false << 0 << true << 0.0 << 1.0 << 0.0;
        QTest::newRow("reduced, leaving, only fades")
            << true << true << 0 << true << 0.0 << 1.0 << 0.0;
        QTest::newRow("reduced, nested, only fades")
            << false << false << 1 << true << 0.0 << 1.0 << 0.0;
    }
    void look() {
        QFETCH(bool, arrived);
        QFETCH(bool, leaving);
        QFETCH(int, depth);
        QFETCH(bool, reduce);
        const Stagger::Look look = Stagger::look(arrived, leaving, depth, reduce);
        // QTEST compares the value with the current row's column of that name.
        QTEST(look.opacity, "opacity");
        QTEST(look.scale, "scale");
        QTEST(look.offsetY, "offsetY");
    }

    // The setting is static, so it reaches both an instance made before the call and one made
    // after. The older instance emits reduceMotionChanged exactly once.
    void desktopSettingReachesEveryInstance() {
        Motion before;
        QSignalSpy changed(&before, &Motion::reduceMotionChanged);
        Motion::setDesktopReduceMotion(true);
        Motion after;
        QVERIFY(before.reduceMotion());
        QVERIFY(after.reduceMotion());
        QCOMPARE(changed.count(), 1);
        // Resetting to false returns the shared setting to its default, and the existing instance
        // follows it back.
        Motion::setDesktopReduceMotion(false);
        QVERIFY(!before.reduceMotion());
    }
};

// This runs with a core application only, because nothing here needs widgets.
QTEST_GUILESS_MAIN(TestStagger)
#include "tst_stagger.moc"
