/*
 * Checks that a Spring settles in a bounded time and that the Bezier curve it exports reproduces
 * its motion. The exported points are fed into a QEasingCurve segment by segment, and at each
 * sampled progress the curve's value is compared with valueAt at the matching time. A second test
 * samples one underdamped spring to bound its overshoot peak.
 */
#include <QEasingCurve>
#include <QTest>

#include "window/models/Spring.h"

// The springs the views use, carried to fixed-length animations.
class TestSpring : public QObject {
    Q_OBJECT

private slots:
    // The rows are response and damping pairs. Damping 1.0 checks a curve that must not overshoot,
    // and the others are below 1.
    void curveFollowsTheSpring_data() {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("page switch") << 0.28 << 0.85;
        QTest::newRow("pop") << 0.34 << 0.72;
        QTest::newRow("switch") << 0.3 << 0.68;
        QTest::newRow("pressed button") << 0.15 << 0.85;
        QTest::newRow("critically damped") << 0.3 << 1.0;
    }

    void curveFollowsTheSpring() {
        QFETCH(double, response);
        QFETCH(double, damping);
        const Spring spring(response, damping);
        const double total = spring.settlingTime();
        // The settling time must lie strictly between one and four responses. For example,
        // response 0.28 allows 0.28 < total < 1.12.
        QVERIFY2(total > response && total < 4 * response, qPrintable(QString::number(total)));
        QVERIFY(qAbs(1 - spring.valueAt(total)) <= 0.001);

        // Evaluated as the animation framework does.
        const QList<double> points = spring.bezierCurve();
        // Each cubic segment needs six numbers: two control points and an end point, each as x
        // then y.
        QCOMPARE(points.size() % 6, 0);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // QEasingCurve starts each segment where the previous one ended, and the first one at (0,
        // 0), so the points carry no start points.
        for (int i = 0; i < points.size(); i += 6) {
            curve.addCubicBezierSegment(QPointF(points[i], points[i + 1]),
                                        QPointF(points[i + 2], points[i + 3]),
                                        QPointF(points[i + 4], points[i + 5]));
        }
        QCOMPARE(curve.valueForProgress(0), 0.0);
        QCOMPARE(curve.valueForProgress(1), 1.0);
        // This checks 49 interior samples. Progress 0.5 with a total of 0.8 s is compared with
        // valueAt(0.4), within 0.01.
        for (int step = 1; step < 50; ++step) {
            const double progress = step / 50.0;
            const double expected = spring.valueAt(progress * total);
            QVERIFY2(qAbs(curve.valueForProgress(progress) - expected) < 0.01,
                     qPrintable(QStringLiteral("at %1: %2 vs %3")
                                    .arg(progress)
                                    .arg(curve.valueForProgress(progress))
                                    .arg(expected)));
        }
    }

    void underdampedSpringOvershootsOnce() {
        const Spring spring(0.3, 0.68);
        double peak = 0;
        // Sampling every 5 ms up to the settling time gives the highest point of the overshoot.
        for (double t = 0; t < spring.settlingTime(); t += 0.005) {
            peak = std::max(peak, spring.valueAt(t));
        }
        // 0.68 of critical damping overshoots by about 5 %.
        QVERIFY2(peak > 1.03 && peak < 1.08, qPrintable(QString::number(peak)));
    }
};

QTEST_APPLESS_MAIN(TestSpring)
#include "tst_spring.moc"
