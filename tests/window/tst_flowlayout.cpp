/*
 * Tests FlowLayout with a spacing of 7, which puts child sizes into rows from left to right and
 * starts a new row when the next child plus the gap would pass the width. arrange returns the rows
 * with their child indices, width and height; measure returns the total size for a proposed width,
 * or the widest row when none is proposed; place turns the sizes into frames inside a rectangle.
 * The table-driven case compares both the grouping into rows and the measured height, with 7 also
 * used as the gap between rows.
 */
#include <QTest>

#include <limits>

#include "window/models/FlowLayout.h"

using Sizes = QList<QSizeF>;
using Rows = QList<QList<int>>;

Q_DECLARE_METATYPE(Sizes)
Q_DECLARE_METATYPE(Rows)

namespace {
// Keeps only each row's child indices so rows compare as plain lists of ints.
Rows indices(const QList<FlowLayout::Row>& rows) {
    Rows result;
    for (const auto& row : rows) {
        result.append(row.indices);
    }
    return result;
}
}  // namespace

class TestFlowLayout : public QObject {
    Q_OBJECT

private slots:
    void arrangesRows_data() {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<double>("width");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<double>("height");
        // a plus the gap plus b is 100 + 7 + 93 = 200, exactly the width used below.
        const QSizeF a(100, 20), b(93, 20), c(10, 20);
        QTest::newRow("exact fit shares a row") << Sizes{a, b} << 200.0 << Rows{{0, 1}} << 20.0;
        QTest::newRow("third child wraps") << Sizes{a, b, c} << 200.0 << Rows{{0, 1}, {2}} << 47.0;
        // At width 199 the same pair is one point over, so b starts a second row and the height is
        // 20 + 7 + 20 = 47.
        QTest::newRow("one point short wraps") << Sizes{a, b} << 199.0 << Rows{{0}, {1}} << 47.0;
        // A child wider than the width is not shrunk but gets a row of its own; the height is 20 +
        // 7 + 30 + 7 + 20 = 84.
        QTest::newRow("too wide sits alone") << Sizes{c, QSizeF(250, 30), c} << 200.0
                                             << Rows{{0}, {1}, {2}} << 20 + 7 + 30 + 7 + 20.0;
        QTest::newRow("too wide first child has no empty row above")
            << Sizes{QSizeF(250, 30)} << 200.0 << Rows{{0}} << 30.0;
        QTest::newRow("empty") << Sizes{} << 200.0 << Rows{} << 0.0;
        // 50 + 7 + 50 = 107, and adding 7 + 150 would reach 264, past 200, so the third child
        // wraps; the first row takes the taller child's height of 30.
        QTest::newRow("row height is the tallest child")
            << Sizes{QSizeF(50, 10), QSizeF(50, 30), QSizeF(150, 16)} << 200.0 << Rows{{0, 1}, {2}}
            << 30 + 7 + 16.0;
    }

    void arrangesRows() {
        QFETCH(Sizes, sizes);
        QFETCH(double, width);
        QFETCH(Rows, rows);
        QFETCH(double, height);
        const FlowLayout flow(7);
        QCOMPARE(indices(flow.arrange(sizes, width)), rows);
        // The measured width is the proposed width, not the width of the widest row.
        QCOMPARE(flow.measure(sizes, width), QSizeF(width, height));
    }

    void rowWidthCountsSpacingBetweenChildren() {
        const auto rows = FlowLayout(7).arrange({QSizeF(100, 20), QSizeF(93, 20)}, 200);
        QCOMPARE(rows.size(), 1);
        // Row width includes the gap between children: 100 + 7 + 93 = 200.
        QCOMPARE(rows[0].width, 200.0);
        QCOMPARE(rows[0].height, 20.0);
    }

    void unproposedWidthIsTheWidestRow() {
        const FlowLayout flow(7);
        // Without a proposal the width is the widest row (200) and the height is the tallest child
        // (20); no children give a zero size.
        QCOMPARE(flow.measure({QSizeF(100, 20), QSizeF(93, 10)}, std::nullopt), QSizeF(200, 20));
        QCOMPARE(flow.measure({}, std::nullopt), QSizeF(0, 0));
    }

    void placesRowsDownwardsAndCentresChildrenVertically() {
        const FlowLayout flow(7);
        // The rectangle's height is 0, so placement here depends only on its origin (5, 50) and
        // width 200.
        const auto frames =
            flow.place({QSizeF(100, 10), QSizeF(93, 30), QSizeF(40, 16)}, QRectF(5, 50, 200, 0));
        QCOMPARE(frames.size(), 3);
        // The first row is 30 tall, so the 10-tall child is centred at 50 + (30 - 10) / 2 = 60;
        // the second child starts at 5 + 100 + 7 = 112; the third wraps to 50 + 30 + 7 = 87.
        QCOMPARE(frames[0], QRectF(5, 60, 100, 10));
        QCOMPARE(frames[1], QRectF(112, 50, 93, 30));
        QCOMPARE(frames[2], QRectF(5, 87, 40, 16));
    }
};

// No QApplication is needed, since only plain value types are used.
QTEST_APPLESS_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
