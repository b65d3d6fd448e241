#include <QAnimationDriver>
#include <QDir>
#include <QImage>
#include <QQuickView>
#include <QTest>
#include <QVariantAnimation>
#include <cmath>

#include "ManualAnimationDriver.h"
#include "selection/OverlayModel.h"
#include "window/QmlTypes.h"

namespace {

// The dark pixels of a picture drawn over white: the capsule and what it holds.
QRect darkArea(const QImage& image, int threshold = 128) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < threshold) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

// Counts the pixels inside the area that satisfy the test.
template <typename Test>
int count(const QImage& image, const QRect& area, Test test) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += test(QColor(image.pixel(x, y))) ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

// OverlayView.qml drawn without a display: the capsule's place and the content of each phase.
class TestOverlayView : public QObject {
    Q_OBJECT

private:
    OverlayModel* m_model = nullptr;
    QQuickView* m_view = nullptr;
    ManualAnimationDriver m_animations{true};

    // Moves the animation clock on in steps of one frame.
    void advance(int ms) {
        for (int elapsed = 0; elapsed < ms; elapsed += 16) {
            // Animations start their timers on a posted event; no time passes here.
            QCoreApplication::processEvents();
            m_animations.advanceBy(16);
            // A frame: lays out positioners, which only happens when the scene is drawn.
            m_view->grabWindow();
        }
    }

    // Lets animations run to their end, then grabs the view and keeps the picture.
    QImage render(const QString& name, int ms = 1000) {
        advance(ms);
        return grab(name);
    }

    QImage grab(const QString& name) {
        QImage image = m_view->grabWindow();
        QDir().mkpath(QStringLiteral(VOXLIN_ARTEFACTS));
        image.save(QStringLiteral(VOXLIN_ARTEFACTS "/%1.png").arg(name));
        return image;
    }

private slots:
    void initTestCase() {
        registerQmlTypes();
        m_animations.install();
    }

    void init() {
        m_model = new OverlayModel(this);
        m_model->setVisible(true);
        m_view = new QQuickView;
        // The offscreen platform has no alpha; white makes the capsule stand out.
        m_view->setColor(Qt::white);
        m_view->setInitialProperties({{QStringLiteral("overlay"), QVariant::fromValue(m_model)}});
        m_view->setSource(
            QUrl(QStringLiteral("qrc:/qt-project.org/imports/Voxlin/Ui/pill/OverlayView.qml")));
        QVERIFY2(m_view->errors().isEmpty(), qPrintable(m_view->errors().value(0).toString()));
        m_view->resize(420, 96);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanup() {
        delete m_view;
        delete m_model;
    }

    void recordingSitsAtTheBottomWithBarsAndARedBadge() {
        m_model->setLevels({0.1, 0.2, 0.4, 0.6, 1.0, 0.6, 0.4, 0.2, 0.1});
        const QImage image = render(QStringLiteral("recording"));
        const QRect capsule = darkArea(image);
        QVERIFY(!capsule.isEmpty());
        // 16 points of margin under the capsule, centred across the window.
        QVERIFY2(qAbs(capsule.bottom() - (96 - 16 - 1)) <= 2,
                 qPrintable(QString::number(capsule.bottom())));
        QVERIFY(qAbs(capsule.center().x() - 210) <= 2);
        QVERIFY(capsule.top() > 16);
        const int red = count(image, capsule, [](const QColor& c) {
            return c.red() > 150 && c.green() < 110 && c.blue() < 110;
        });
        QVERIFY(red > 20);
        const int white = count(image, capsule.adjusted(capsule.height(), 2, -2, -2),
                                [](const QColor& c) { return qGray(c.rgb()) > 200; });
        QVERIFY(white > 9 * 4);
    }

    void promptModeTurnsTheBadgeBlue() {
        m_model->setPromptMode(true);
        const QImage image = render(QStringLiteral("recording-prompt"));
        const QRect capsule = darkArea(image);
        const int blue =
            count(image, capsule, [](const QColor& c) { return c.blue() > 150 && c.red() < 110; });
        QVERIFY(blue > 20);
        const int red = count(image, capsule, [](const QColor& c) {
            return c.red() > 150 && c.green() < 110 && c.blue() < 110;
        });
        QCOMPARE(red, 0);
    }

    void placedBelowTheCapsuleSitsAtTheTop() {
        m_model->setPlaceBelow(true);
        const QImage image = render(QStringLiteral("recording-below"));
        const QRect capsule = darkArea(image);
        QVERIFY2(qAbs(capsule.top() - 16) <= 2, qPrintable(QString::number(capsule.top())));
    }

    void workingShowsItsTextWithoutBars() {
        const QImage bars = render(QStringLiteral("recording-short"));
        m_model->setPhase(OverlayModel::Phase::working(QStringLiteral("Transcribing…")));
        const QImage image = render(QStringLiteral("working"));
        const QRect capsule = darkArea(image);
        QVERIFY(!capsule.isEmpty());
        QVERIFY(qAbs(capsule.bottom() - (96 - 16 - 1)) <= 2);
        // Spinner and text are white; no badge colour remains.
        const int white =
            count(image, capsule, [](const QColor& c) { return qGray(c.rgb()) > 200; });
        QVERIFY(white > 20);
        const int red = count(image, capsule, [](const QColor& c) {
            return c.red() > 150 && c.green() < 110 && c.blue() < 110;
        });
        QCOMPARE(red, 0);
        QVERIFY(capsule.width() != darkArea(bars).width());
    }

    void aLongMessageWrapsToTwoLinesWithin260() {
        m_model->setPhase(OverlayModel::Phase::message(QStringLiteral("Short note")));
        const QRect shortCapsule = darkArea(render(QStringLiteral("message-short")));
        m_model->setPhase(OverlayModel::Phase::message(
            QStringLiteral("This message is far too long to stand on one line of the pill, so it "
                           "wraps onto a second line and whatever does not fit is cut off")));
        const QImage image = render(QStringLiteral("message-long"));
        const QRect longCapsule = darkArea(image);
        QVERIFY(longCapsule.height() > shortCapsule.height() + 8);
        // The warning sign, the spacing, 260 of text and the paddings.
        QVERIFY2(longCapsule.width() <= 10 + 13 + 8 + 260 + 10 + 2,
                 qPrintable(QString::number(longCapsule.width())));
        QVERIFY(longCapsule.width() > 260);
        // The placement learns the width the capsule draws, to keep it whole on screen.
        QVERIFY2(std::abs(m_model->capsuleWidth() - longCapsule.width()) <= 2,
                 qPrintable(QString::number(m_model->capsuleWidth())));
        const int yellow = count(image, longCapsule, [](const QColor& c) {
            return c.red() > 200 && c.green() > 160 && c.blue() < 80;
        });
        QVERIFY(yellow > 10);
    }
    void polishingShowsTheWandBadgeAndItsText() {
        m_model->setPhase(OverlayModel::Phase::polishing(QStringLiteral("Polishing…")));
        const QImage image = render(QStringLiteral("polishing"));
        const QRect capsule = darkArea(image);
        const int red = count(image, capsule, [](const QColor& c) {
            return c.red() > 150 && c.green() < 110 && c.blue() < 110;
        });
        QVERIFY(red > 20);
        // Text to the right of the badge, and the wider trailing padding.
        const int white = count(image, capsule.adjusted(30, 2, -2, -2),
                                [](const QColor& c) { return qGray(c.rgb()) > 200; });
        QVERIFY(white > 20);
    }

    // A hidden pill draws nothing; it grows out of the side that faces its anchor, and the
    // bars ripple in from the left after it.
    void theEntranceGrowsFromTheAnchorSide_data() {
        QTest::addColumn<bool>("below");
        QTest::newRow("above the anchor") << false;
        QTest::newRow("below the anchor") << true;
    }

    void theEntranceGrowsFromTheAnchorSide() {
        QFETCH(bool, below);
        m_model->setPlaceBelow(below);
        m_model->setLevels(QList<double>(9, 1.0));
        m_model->setVisible(false);
        QVERIFY(darkArea(render(QStringLiteral("hidden"))).isEmpty());

        const QRect settled(QPoint(0, below ? 16 : 0), QPoint(419, below ? 95 : 96 - 16 - 1));
        m_model->setVisible(true);
        advance(112);
        const QImage early =
            grab(QStringLiteral("entering-%1").arg(below ? QStringLiteral("below") : "above"));
        // Still fading in: the capsule is greyer than at rest.
        const QRect growing = darkArea(early, 200);
        QVERIFY(!growing.isEmpty());
        // Small still, and pinned within the offset of 6 to the edge that faces the anchor.
        QVERIFY2(growing.width() < 100, qPrintable(QString::number(growing.width())));
        if (below) {
            QVERIFY2(qAbs(growing.top() - settled.top()) <= 8,
                     qPrintable(QString::number(growing.top())));
        } else {
            QVERIFY2(qAbs(growing.bottom() - settled.bottom()) <= 8,
                     qPrintable(QString::number(growing.bottom())));
        }

        // Mid-ripple the first bars stand while the last have not started.
        advance(208);
        const QImage rippling = grab(QStringLiteral("rippling"));
        const QRect capsule = darkArea(rippling);
        auto whiteIn = [&](int from, int to) {
            return count(rippling, QRect(from, capsule.top() + 2, to - from, capsule.height() - 4),
                         [](const QColor& c) { return qGray(c.rgb()) > 200; });
        };
        const int barsStart = capsule.left() + 7 + 22 + 8;
        QVERIFY(whiteIn(barsStart, barsStart + 16) > whiteIn(barsStart + 40, barsStart + 56));
    }

    void theExitLeavesNothingBehind() {
        render(QStringLiteral("before-exit"));
        m_model->setVisible(false);
        QVERIFY(darkArea(render(QStringLiteral("after-exit"), 200)).isEmpty());
    }

    void aMessageIsCutAfterItsSecondLine() {
        m_model->setPhase(OverlayModel::Phase::message(QStringLiteral("Short note")));
        const QRect oneLine = darkArea(render(QStringLiteral("message-one-line")));
        m_model->setPhase(
            OverlayModel::Phase::message(QString(QStringLiteral("word ")).repeated(80)));
        const QRect capsule = darkArea(render(QStringLiteral("message-very-long")));
        const int lineHeight = QFontMetrics(QFont(QStringLiteral("Inter"), 12)).lineSpacing();
        QVERIFY2(
            capsule.height() <= oneLine.height() + lineHeight + 4,
            qPrintable(QStringLiteral("%1 vs %2").arg(capsule.height()).arg(oneLine.height())));
        QVERIFY(capsule.width() <= 10 + 13 + 8 + 260 + 10 + 2);
    }
};

QTEST_MAIN(TestOverlayView)
#include "tst_overlayview.moc"
