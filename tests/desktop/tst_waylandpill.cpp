#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <memory>

#include "DesktopApps.h"
#include "platform/DesktopShell.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimClock.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandDesktopShell.h"
#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandToplevels.h"
#include "platform/wayland/WaylandWorkspace.h"
#include "selection/CaretLocator.h"
#include "selection/OverlayController.h"
#include "selection/OverlayModel.h"
#include "window/QuickOverlayWindow.h"

namespace {

constexpr int wait = 20000;
// session.sh's output, in its own pixels.
const QSize firstPixels(1280, 800);
const QString firstName = QStringLiteral("HEADLESS-1");

bool sway(const QString& command) {
    const auto answer = DesktopApps::run(QStringLiteral("swaymsg"), {command});
    return answer && answer->contains("\"success\": true");
}

// One output as the compositor shows it, in its own pixels, read through its screencopy
// protocol.
QImage screenshot(const QString& output) {
    const auto picture = DesktopApps::run(QStringLiteral("grim"), {"-o", output, "-t", "ppm", "-"});
    return picture ? QImage::fromData(*picture).convertToFormat(QImage::Format_RGB32) : QImage();
}

// The box of the pixels that differ from the earlier picture.
QRect changedFrom(const QImage& before, const QImage& now) {
    QRect changed;
    if (now.size() != before.size()) {
        return QRect(QPoint(), now.size());
    }
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) {
            const QRgb a = now.pixel(x, y);
            const QRgb b = before.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) >
                48) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

// How many blocks of scale × scale pixels, counted from the picture's corner, hold more than
// one colour within the box: none where a picture with a pixel per block was enlarged with the
// nearest filter, many where the edges and letters were drawn at the output's own pixels.
int detailedBlocks(const QImage& picture, const QRect& box, int scale) {
    int detailed = 0;
    for (int top = box.top() - box.top() % scale; top + scale <= box.bottom() + 1; top += scale) {
        for (int left = box.left() - box.left() % scale; left + scale <= box.right() + 1;
             left += scale) {
            const QRgb corner = picture.pixel(left, top);
            bool uniform = true;
            for (int y = top; y < top + scale && uniform; ++y) {
                for (int x = left; x < left + scale && uniform; ++x) {
                    uniform = picture.pixel(x, y) == corner;
                }
            }
            detailed += uniform ? 0 : 1;
        }
    }
    return detailed;
}

QString describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

}  // namespace

// The pill on a wlroots desktop (sway, headless): a surface of the overlay layer on a
// connection of ours that shows the pill's view where it is placed, wholly on the output, drawn
// at the output's scale, on the output of the active window, and is gone once hidden.
class WaylandPillTest : public QObject {
    Q_OBJECT

    DesktopApps apps;
    WaylandConnection connection;
    WaylandToplevels toplevels{connection};
    WaylandOutputs outputs{connection};
    WaylandDesktopShell shell{connection, outputs};
    WaylandWorkspace workspace{toplevels, outputs};
    OverlayModel model;
    std::unique_ptr<QuickOverlayWindow> pill;
    SimClock clock;
    SimAccessibility accessibility;
    const qint64 footProcess = 4242;  // what the accessibility bus would say
    int scale = 0;
    QImage empty;  // the first output without the pill, at the current scale
    const QString secondName = QStringLiteral("HEADLESS-2");
    QImage secondEmpty;  // the second output with its terminal, once it is made

    // Scales the first output, then waits until we and Qt see its logical size and nothing
    // moves on it any more.
    bool useScale(int wanted) {
        if (wanted == scale) {
            return true;
        }
        const QRect logical(QPoint(), firstPixels / wanted);
        if (!sway(QStringLiteral("output %1 scale %2 scale_filter nearest")
                      .arg(firstName)
                      .arg(wanted)) ||
            !QTest::qWaitFor(
                [&] {
                    const QList<WaylandOutputs::Output> known = outputs.outputs();
                    return !known.isEmpty() && known[0].geometry == logical &&
                           known[0].scale == wanted &&
                           QGuiApplication::primaryScreen()->geometry() == logical;
                },
                wait)) {
            return false;
        }
        empty = QImage();
        scale = wanted;
        return QTest::qWaitFor(
            [&] {
                const QImage now = screenshot(firstName);
                const bool settled = now.size() == firstPixels && !empty.isNull() &&
                                     changedFrom(empty, now).isEmpty();
                empty = now;
                return settled;
            },
            wait);
    }

    // A second output right of the first, with a terminal, which is active there.
    bool useSecondOutput() {
        if (!secondEmpty.isNull()) {
            return true;
        }
        // Both placed, or sway moves the first aside.
        const QList<QRect> areas{QRect(0, 0, 640, 400), QRect(640, 0, 1280, 800)};
        if (!sway(QStringLiteral("create_output")) ||
            !sway(QStringLiteral("output %1 position 0 0").arg(firstName)) ||
            !sway(QStringLiteral("output %1 resolution 1280x800 position 640 0").arg(secondName)) ||
            !QTest::qWaitFor(
                [&] {
                    const QList<WaylandOutputs::Output> known = outputs.outputs();
                    const QList<QScreen*> screens = QGuiApplication::screens();
                    return known.size() == 2 && known[0].geometry == areas[0] &&
                           known[1].geometry == areas[1] && screens.size() == 2 &&
                           screens[0]->geometry() == areas[0] && screens[1]->geometry() == areas[1];
                },
                wait)) {
            return false;
        }
        wl_output* output = outputs.outputs()[1].output;
        sway(QStringLiteral("focus output %1").arg(secondName));
        apps.startHelper(QStringLiteral("foot"),
                         {QStringLiteral("-o"), QStringLiteral("colors.background=ffffff")});
        if (!QTest::qWaitFor([&] { return toplevels.activeOutput() == output; }, wait)) {
            return false;
        }
        QImage last;
        return QTest::qWaitFor(
            [&] {
                const QImage now = screenshot(secondName);
                const bool settled = !last.isNull() && changedFrom(last, now).isEmpty();
                last = now;
                secondEmpty = settled ? now : QImage();
                return settled;
            },
            wait);
    }

    // Waits until the shown pill is drawn on the first output, centred within the frame (y-down
    // logical pixels) and, on a scaled output, at its pixels; then hides it and waits until it
    // is gone. Empty when it was so, else where it was drawn.
    QString awaitDrawnIn(const QRect& expected) {
        const QRect expectedPixels(expected.topLeft() * scale, expected.size() * scale);
        QRect drawn;
        int detailed = 0;
        const bool shown = QTest::qWaitFor(
            [&] {
                const QImage now = screenshot(firstName);
                drawn = changedFrom(empty, now);
                detailed =
                    scale > 1 && now.size() == firstPixels ? detailedBlocks(now, drawn, scale) : 0;
                return drawn.width() > 60 * scale && expectedPixels.contains(drawn) &&
                       qAbs(drawn.center().x() - expectedPixels.center().x()) <= 4 * scale &&
                       (scale == 1 || detailed >= 100);
            },
            wait);
        pill->orderOut();
        if (!shown) {
            return QStringLiteral("drawn at %1 (device pixels), %2 sharp blocks")
                .arg(describe(drawn))
                .arg(detailed);
        }
        return QTest::qWaitFor([&] { return changedFrom(empty, screenshot(firstName)).isEmpty(); },
                               wait)
                   ? QString()
                   : QStringLiteral("still shown once hidden");
    }

    // Shows the pill at the frame, y-down in logical pixels.
    void showAt(const QRect& placed) {
        // Desktop frames grow upward from the primary screen's bottom.
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        pill->setFrame(QRectF(placed.x(), bottom - placed.y() - placed.height(), placed.width(),
                              placed.height()));
        pill->show();
    }

private slots:
    void initTestCase() {
        QVERIFY2(connection.isConnected(), "needs the Wayland session");
        QVERIFY(shell.drawsFrames(DesktopShell::FloatingRole::pill));
        // White behind the dark capsule.
        QVERIFY(sway(QStringLiteral("output * bg #ffffff solid_color")));
        QVERIFY(QTest::qWaitFor([&] { return outputs.outputs().size() == 1; }, wait));
        workspace.setActiveApplication(
            [this] { return std::make_pair(footProcess, QStringLiteral("foot")); });
        pill = std::make_unique<QuickOverlayWindow>(shell);
        pill->bind(model);
        model.setPhase(OverlayModel::Phase::message(QStringLiteral("Placed")));
        model.setVisible(true);
    }

    void showsWherePlacedAndWhollyOnTheOutput_data() {
        QTest::addColumn<int>("outputScale");
        QTest::addColumn<QRect>("placed");  // y-down logical pixels, as the shell is told
        QTest::addColumn<QRect>("expected");
        QTest::newRow("where placed") << 1 << QRect(200, 150, 420, 96) << QRect(200, 150, 420, 96);
        QTest::newRow("over the right edge, kept on it")
            << 1 << QRect(1000, 650, 420, 96) << QRect(860, 650, 420, 96);
        QTest::newRow("below the bottom, kept on it")
            << 1 << QRect(500, 760, 420, 96) << QRect(500, 704, 420, 96);
        // The output is 640×400 logical pixels then.
        QTest::newRow("at scale 2, where placed")
            << 2 << QRect(100, 150, 420, 96) << QRect(100, 150, 420, 96);
        QTest::newRow("at scale 2, kept on it")
            << 2 << QRect(400, 350, 420, 96) << QRect(220, 304, 420, 96);
    }

    void showsWherePlacedAndWhollyOnTheOutput() {
        QFETCH(int, outputScale);
        QFETCH(QRect, placed);
        QFETCH(QRect, expected);
        QVERIFY(useScale(outputScale));
        showAt(placed);
        const QString missed = awaitDrawnIn(expected);
        QVERIFY2(missed.isEmpty(), qPrintable(missed));
    }

    // Scaled while shown, the output gets a surface of its own scale: sharp, as large as before.
    void followsTheOutputsScaleWhileShown() {
        QVERIFY(useScale(2));
        const QImage emptyAtTwo = empty;
        QVERIFY(useScale(1));
        const QRect placed(100, 100, 420, 96);
        showAt(placed);
        QVERIFY(QTest::qWaitFor(
            [&] { return placed.contains(changedFrom(empty, screenshot(firstName))); }, wait));
        QVERIFY(sway(QStringLiteral("output %1 scale 2").arg(firstName)));
        scale = 2;
        empty = emptyAtTwo;
        const QString missed = awaitDrawnIn(placed);
        QVERIFY2(missed.isEmpty(), qPrintable(missed));
    }

    // The pill's controller, with no caret known, stands it above the bottom centre of the
    // output with the active window, here a second one, of another scale, beside the first;
    // a caret there (y-down logical pixels, as the accessibility bus gives it) puts it there.
    void standsOnTheOutputOfTheActiveWindow_data() {
        QTest::addColumn<QRectF>("caret");
        // Where the capsule's centre and its bottom edge stand, on the second output in its
        // pixels: at the caret's top, or at a bottom panel's height.
        QTest::addColumn<int>("centreX");
        QTest::addColumn<int>("bottom");
        QTest::newRow("no caret: above the bottom centre") << QRectF() << 640 << 800 - 48;
        QTest::newRow("at the caret") << QRectF(940, 200, 1, 18) << 300 << 200;
    }

    void standsOnTheOutputOfTheActiveWindow() {
        QFETCH(QRectF, caret);
        QFETCH(int, centreX);
        QFETCH(int, bottom);
        QVERIFY(useScale(2));
        QVERIFY(useSecondOutput());
        const auto application = accessibility.application(footProcess);
        if (caret.isNull()) {
            application->unset(QStringLiteral("AXFocusedUIElement"));
        } else {
            const auto focused = SimAccessibility::node();
            application->set(QStringLiteral("AXFocusedUIElement"), AXElement(focused));
            focused->set(QStringLiteral("AXSelectedTextRange"), AXRange{3, 4});
            focused->parameterized[QStringLiteral("AXBoundsForRange")] = [caret](const AXValue&) {
                return std::optional<AXValue>(caret);
            };
        }

        QuickOverlayWindow placed(shell);
        CaretLocator locator(accessibility, workspace);
        OverlayController controller(clock, workspace, locator, placed);
        placed.bind(controller.model());
        controller.show(false);
        clock.advance(1);
        QRect drawn;
        const bool shown = QTest::qWaitFor(
            [&] {
                drawn = changedFrom(secondEmpty, screenshot(secondName));
                return drawn.width() > 60 && qAbs(drawn.center().x() - centreX) <= 4 &&
                       qAbs(drawn.bottom() - bottom) <= 8;
            },
            wait);
        const QRect onFirst = changedFrom(empty, screenshot(firstName));
        controller.hide(0);
        clock.advance(1);
        QVERIFY(!placed.isVisible());
        QVERIFY2(shown,
                 qPrintable(QStringLiteral("drawn on %1 at %2").arg(secondName, describe(drawn))));
        QVERIFY2(onFirst.isEmpty(),
                 qPrintable(QStringLiteral("%1 changed at %2").arg(firstName, describe(onFirst))));
        QVERIFY(QTest::qWaitFor(
            [&] { return changedFrom(secondEmpty, screenshot(secondName)).isEmpty(); }, wait));
    }
};

QTEST_MAIN(WaylandPillTest)
#include "tst_waylandpill.moc"
