#include <QImage>
#include <QTest>
#include <memory>

#include "DesktopApps.h"
#include "platform/DesktopShell.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandDesktopShell.h"
#include "platform/wayland/WaylandOutputs.h"
#include "selection/OverlayModel.h"
#include "window/QuickOverlayWindow.h"

namespace {

constexpr int wait = 20000;
// session.sh's output.
const QRect first(0, 0, 1280, 800);

bool sway(const QString& command) {
    const auto answer = DesktopApps::run(QStringLiteral("swaymsg"), {command});
    return answer && answer->contains("\"success\": true");
}

// The output as the compositor shows it, read through its screencopy protocol.
QImage screenshot() {
    const auto picture = DesktopApps::run(QStringLiteral("grim"), {"-t", "ppm", "-"});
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

}  // namespace

// The pill on a wlroots desktop (sway, headless): a surface of the overlay layer on a
// connection of ours that shows the pill's view where it is placed, wholly on the output, and is
// gone once hidden.
class WaylandPillTest : public QObject {
    Q_OBJECT

    WaylandConnection connection;
    WaylandOutputs outputs{connection};
    WaylandDesktopShell shell{connection, outputs};
    OverlayModel model;
    std::unique_ptr<QuickOverlayWindow> pill;
    QImage empty;

private slots:
    void initTestCase() {
        QVERIFY2(connection.isConnected(), "needs the Wayland session");
        QVERIFY(shell.drawsFrames(DesktopShell::FloatingRole::pill));
        // White behind the dark capsule.
        QVERIFY(sway(QStringLiteral("output * bg #ffffff solid_color")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<WaylandOutputs::Output> known = outputs.outputs();
                return known.size() == 1 && known[0].geometry == first;
            },
            wait));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage now = screenshot();
                const bool settled = now.size() == first.size() && !empty.isNull() &&
                                     changedFrom(empty, now).isEmpty();
                empty = now;
                return settled;
            },
            wait));
        pill = std::make_unique<QuickOverlayWindow>(shell);
        pill->bind(model);
        model.setPhase(OverlayModel::Phase::message(QStringLiteral("Placed")));
        model.setVisible(true);
    }

    void showsWherePlacedAndWhollyOnTheOutput_data() {
        QTest::addColumn<QRect>("placed");  // y-down, as the shell is told
        QTest::addColumn<QRect>("expected");
        QTest::newRow("where placed") << QRect(200, 150, 420, 96) << QRect(200, 150, 420, 96);
        QTest::newRow("over the right edge, kept on it")
            << QRect(1000, 650, 420, 96) << QRect(860, 650, 420, 96);
        QTest::newRow("below the bottom, kept on it")
            << QRect(500, 760, 420, 96) << QRect(500, 704, 420, 96);
    }

    void showsWherePlacedAndWhollyOnTheOutput() {
        QFETCH(QRect, placed);
        QFETCH(QRect, expected);
        // Desktop frames grow upward from the primary screen's bottom.
        pill->setFrame(QRectF(placed.x(), first.height() - placed.y() - placed.height(),
                              placed.width(), placed.height()));
        pill->show();
        QRect drawn;
        const bool shown = QTest::qWaitFor(
            [&] {
                drawn = changedFrom(empty, screenshot());
                return drawn.width() > 60 && expected.contains(drawn) &&
                       qAbs(drawn.center().x() - expected.center().x()) <= 4;
            },
            wait);
        pill->orderOut();
        QVERIFY2(shown, qPrintable(QStringLiteral("drawn at %1,%2 %3x%4")
                                       .arg(drawn.x())
                                       .arg(drawn.y())
                                       .arg(drawn.width())
                                       .arg(drawn.height())));
        QVERIFY(QTest::qWaitFor([&] { return changedFrom(empty, screenshot()).isEmpty(); }, wait));
    }
};

QTEST_MAIN(WaylandPillTest)
#include "tst_waylandpill.moc"
