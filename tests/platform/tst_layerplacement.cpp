// Where the pill's layer surface goes among the outputs, and how it is kept on its output.
#include <QTest>

#include "platform/wayland/LayerPlacement.h"

namespace {

// A laptop's panel and a taller monitor to its right, their tops level.
const QList<QRect> outputs{QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};

}  // namespace

class TestLayerPlacement : public QObject {
    Q_OBJECT

private slots:
    void onTheOutputThatHoldsIt_data() {
        QTest::addColumn<QList<QRect>>("outputs");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<int>("output");
        QTest::addColumn<QRect>("placed");
        // Rows give the outputs, the window's rectangle, the output chosen for it (-1 for none)
        // and where keepOn moves it.
        QTest::newRow("inside the first")
            << outputs << QRect(100, 200, 420, 96) << 0 << QRect(100, 200, 420, 96);
        // The window spans x 1100 to 1520, so its centre is at 1310, past 1280 and on the second
        // output; its left edge is then moved to 1280.
        QTest::newRow("across the edge, centre on the second")
            << outputs << QRect(1100, 300, 420, 96) << 1 << QRect(1280, 300, 420, 96);
        // The window spans x 1000 to 1420, so its centre is at 1210, on the first output; it is
        // shifted left until its right edge is at 1280, which gives x = 1280 - 420 = 860.
        QTest::newRow("across the edge, centre on the first")
            << outputs << QRect(1000, 300, 420, 96) << 0 << QRect(860, 300, 420, 96);
        QTest::newRow("past the left edge")
            << outputs << QRect(-110, 40, 420, 96) << 0 << QRect(0, 40, 420, 96);
        // The bottom at 856 is past the first output's 800, so the window moves up to 800 - 96 =
        // 704.
        QTest::newRow("below the first's bottom, beside the taller one")
            << outputs << QRect(300, 760, 420, 96) << 0 << QRect(300, 704, 420, 96);
        // The centre (1210, 828) is on no output. The overlap with the first output is 280×20 =
        // 5600 and with the second 140×96 = 13440, so the second wins, and x moves to its left
        // edge.
        QTest::newRow("centre off every output: the one it overlaps most")
            << outputs << QRect(1000, 780, 420, 96) << 1 << QRect(1280, 780, 420, 96);
        // The window overlaps nothing, so the first output is chosen and the window is pulled into
        // its bottom-right corner: 1280 - 420 = 860 and 800 - 96 = 704.
        QTest::newRow("beside every output: the first")
            << outputs << QRect(5000, 5000, 420, 96) << 0 << QRect(860, 704, 420, 96);
        // With no outputs, outputFor returns -1 and keepOn is never called.
        QTest::newRow("no output") << QList<QRect>() << QRect(10, 10, 420, 96) << -1 << QRect();
    }

    void onTheOutputThatHoldsIt() {
        QFETCH(QList<QRect>, outputs);
        QFETCH(QRect, window);
        QFETCH(int, output);
        QFETCH(QRect, placed);
        QCOMPARE(LayerPlacement::outputFor(outputs, window), qsizetype(output));
        if (output >= 0) {
            QCOMPARE(LayerPlacement::keepOn(outputs[output], window), placed);
        }
    }

    void standsAboveTheBottomCentre() {
        // x is the second output's centre, 1280 + 1920 / 2 = 2240; y is 48 above its bottom edge
        // of 1080.
        QCOMPARE(LayerPlacement::standIn(outputs[1]), QPoint(2240, 1032));
    }
};

QTEST_GUILESS_MAIN(TestLayerPlacement)
#include "tst_layerplacement.moc"
