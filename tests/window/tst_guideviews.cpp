/*
 * Loads GuideCard.qml and CoachView.qml from the guide resources into a QQuickView whose guide
 * property is a fresh GuideModel, draws them with the software renderer, and checks them at pixel
 * and item level. The tests cover whether texts fit, whether the tile's dashed border shows, the
 * card's pop-in and fade-out, the coach's path staying inside the mask it reports, the ghost and
 * march animations, and endless animations stopping while unseen. Time passes only through
 * advance, which steps the ManualAnimationDriver in 16 ms steps and draws a frame after each. init
 * makes the model, each test calls load for its view, and cleanup deletes both, so every test
 * starts with a visible model and a new view.
 */
#include <QAnimationDriver>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "EndlessAnimations.h"
#include "ManualAnimationDriver.h"
#include "selection/GuideModel.h"
#include "window/QmlTypes.h"
#include "window/models/Motion.h"

namespace {

// The accent colour's pixels: violet, well away from greys.
bool isAccent(QRgb pixel) {
    const QColor c(pixel);
    // Greys have equal channels and so never pass; the test needs blue well above green and red
    // somewhat above green.
    return c.blue() > c.green() + 60 && c.red() > c.green() + 20;
}

// Searches depth first, listing a parent before its descendants, and keeps every matching item at
// any depth whose isVisible is true.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name && child->isVisible()) {
            found.append(child);
        }
        found += itemsNamed(child, name);
    }
    return found;
}

}  // namespace

// The guide's card and coaching layer drawn without a display, in each step.
class TestGuideViews : public QObject {
    Q_OBJECT

private:
    GuideModel* m_model = nullptr;
    QQuickView* m_view = nullptr;
    ManualAnimationDriver m_animations{true};

    void load(const QString& file, QSize size) {
        m_view = new QQuickView;
        // The offscreen platform has no alpha; grey lets the white card stand out.
        m_view->setColor(QColor(0x80, 0x80, 0x80));
        // Set before setSource so the root object has its guide when it is first created.
        m_view->setInitialProperties({{QStringLiteral("guide"), QVariant::fromValue(m_model)}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(
            QUrl(QStringLiteral("qrc:/qt-project.org/imports/Voxlin/Ui/guide/") + file));
        QVERIFY2(m_view->errors().isEmpty(), qPrintable(m_view->errors().value(0).toString()));
        m_view->resize(size);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void advance(int ms) {
        // Rounds up to whole 16 ms frames: advance(112) takes 7 steps, advance(500) takes 32 (512
        // ms), and advance(0) takes none.
        for (int elapsed = 0; elapsed < ms; elapsed += 16) {
            QCoreApplication::processEvents();
            m_animations.advanceBy(16);
            // A frame: lays out positioners, which only happens when the scene is drawn.
            m_view->grabWindow();
        }
    }

    // Defaults to 1500 ms of animation; passing 0 grabs the current state as it is. The PNG goes
    // into the VOXLIN_ARTEFACTS directory, which is created if it is missing.
    QImage render(const QString& name, int ms = 1500) {
        advance(ms);
        QImage image = m_view->grabWindow();
        QDir().mkpath(QStringLiteral(VOXLIN_ARTEFACTS));
        image.save(QStringLiteral(VOXLIN_ARTEFACTS "/%1.png").arg(name));
        return image;
    }

    QQuickItem* root() const { return m_view->rootObject(); }

    // Maps the item's rectangle into the coordinates of the first visible guideCard, the space the
    // test's card rectangle uses.
    QRectF cardSpace(QQuickItem* item) const {
        QQuickItem* card = itemsNamed(root(), QStringLiteral("guideCard")).value(0);
        return item->mapRectToItem(card, QRectF(0, 0, item->width(), item->height()));
    }

private slots:
    void initTestCase() {
        // The graphics API must be chosen before any window is created, so this runs in
        // initTestCase.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        registerQmlTypes();
        m_animations.install();
    }

    void init() {
        m_model = new GuideModel(this);
        // The model starts visible; tests that need the card hidden at first set this back to
        // false before loading.
        m_model->setVisible(true);
    }

    void cleanup() {
        delete m_view;
        m_view = nullptr;
        // The view is deleted first, while the model it was given still exists; deleting the model
        // here, though it is parented to the test, gives the next test a fresh one.
        delete m_model;
    }

    void theCardFitsItsTextsInEveryStep_data() {
        QTest::addColumn<GuideModel::Step>("step");
        QTest::addColumn<bool>("offerReset");
        QTest::addColumn<bool>("tile");
        // The tile column says whether the tile's dashed border should show; confirm and ready are
        // the steps without it.
        QTest::newRow("drag") << GuideModel::Step::drag << false << true;
        QTest::newRow("drag offering a reset") << GuideModel::Step::drag << true << true;
        QTest::newRow("missed") << GuideModel::Step::missed << false << true;
        QTest::newRow("missed offering a reset") << GuideModel::Step::missed << true << true;
        QTest::newRow("confirm") << GuideModel::Step::confirm << false << false;
        QTest::newRow("cleared") << GuideModel::Step::cleared << false << true;
        QTest::newRow("ready") << GuideModel::Step::ready << false << false;
    }

    void theCardFitsItsTextsInEveryStep() {
        QFETCH(GuideModel::Step, step);
        QFETCH(bool, offerReset);
        QFETCH(bool, tile);
        m_model->setStep(step);
        m_model->setOfferReset(offerReset);
        load(QStringLiteral("GuideCard.qml"), QSize(528, 172));
        const QImage image = render(QStringLiteral("guidecard-%1").arg(QTest::currentDataTag()));

        // The window is 528 by 172, which is the 456 by 100 card plus 36 px on every side; that
        // margin is the (36, 36) shift used for the tile below.
        const QRectF card(0, 0, 456, 100);
        // Every text whole: nothing elided or cut, and inside the card left of the close button.
        const QRectF closeButton = cardSpace(itemsNamed(root(), QStringLiteral("close")).value(0));
        QList<QQuickItem*> texts = itemsNamed(root(), QStringLiteral("title")) +
                                   itemsNamed(root(), QStringLiteral("line")) +
                                   itemsNamed(root(), QStringLiteral("link"));
        // One title, one text per model line, and a link only when the model's link text is not
        // empty.
        QCOMPARE(texts.size(), 1 + m_model->lines().size() + (m_model->link().isEmpty() ? 0 : 1));
        for (QQuickItem* text : texts) {
            const QString label = text->property("text").toString();
            QVERIFY2(!text->property("truncated").toBool(), qPrintable(label));
            // A text passes if its implicit width is within half a point of its width, or if it
            // wraps at all (any wrapMode other than 0, NoWrap).
            QVERIFY2(text->property("implicitWidth").toReal() <= text->width() + 0.5 ||
                         text->property("wrapMode").toInt() != 0,
                     qPrintable(label));
            const QRectF place = cardSpace(text);
            QVERIFY2(card.contains(place), qPrintable(label));
            // Each text must end left of the close button's left edge or start below its bottom
            // edge.
            QVERIFY2(
                place.right() <= closeButton.left() + 0.5 || place.top() >= closeButton.bottom(),
                qPrintable(label));
        }

        // The tile rests inside the card where the model says, and shows only in its steps.
        const QRectF frame = m_model->tileFrame();
        QVERIFY(card.contains(frame));
        QVERIFY(frame.width() > 50 && frame.height() > 50);
        // The tile frame is in card coordinates; shifting by the 36 px margin gives window pixels
        // in the grabbed image.
        const QRect inWindow = frame.translated(36, 36).toRect();
        // The dashed border along the tile's top edge.
        int accent = 0;
        // Scans the tile's top three pixel rows; more than 20 accent pixels count as the dashed
        // border being drawn.
        for (int y = inWindow.top(); y <= inWindow.top() + 2; ++y) {
            for (int x = inWindow.left(); x <= inWindow.right(); ++x) {
                accent += isAccent(image.pixel(x, y)) ? 1 : 0;
            }
        }
        QCOMPARE(accent > 20, tile);
    }

    void theLinkAndTheCloseButtonAct() {
        m_model->setStep(GuideModel::Step::confirm);
        load(QStringLiteral("GuideCard.qml"), QSize(528, 172));
        render(QStringLiteral("guidecard-confirm-link"));
        // String-based SIGNAL is used because close and reset are signals declared on the QML root
        // object.
        QSignalSpy closed(root(), SIGNAL(close()));
        QSignalSpy reset(root(), SIGNAL(reset()));
        // Clicks the item's centre in scene coordinates, then gives the view 500 ms to react.
        auto click = [&](const QString& name) {
            QQuickItem* item = itemsNamed(root(), name).value(0);
            QVERIFY(item);
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(m_view, Qt::LeftButton, {}, centre.toPoint());
            advance(500);
        };

        // "Didn't work?" starts over at the drag.
        click(QStringLiteral("link"));
        // Without offerReset, the link sends the model back to the drag step and does not emit
        // reset.
        QCOMPARE(m_model->step(), GuideModel::Step::drag);
        QCOMPARE(reset.size(), 0);

        // "Already on but not working?" asks the guide to remove the old entry.
        m_model->setOfferReset(true);
        // Lets the view follow the changed model before the link is clicked again.
        advance(500);
        click(QStringLiteral("link"));
        QCOMPARE(reset.size(), 1);

        click(QStringLiteral("close"));
        QCOMPARE(closed.size(), 1);
    }

    // The pixels of a row clearly lighter than the grey behind: the card's width there, also
    // while it fades in.
    static int whiteIn(const QImage& image, int y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x) {
            // The background grey has a gray value of 0x80 (128), so counting pixels above 150
            // picks out only the light card.
            n += qGray(image.pixel(x, y)) > 150 ? 1 : 0;
        }
        return n;
    }

    void theCardPopsInAndLeaves() {
        m_model->setVisible(false);
        load(QStringLiteral("GuideCard.qml"), QSize(528, 172));
        // Row 86 is the middle of the 172 px window; a hidden card leaves it with no light pixels.
        QCOMPARE(whiteIn(render(QStringLiteral("guidecard-hidden-at-first")), 86), 0);

        m_model->setVisible(true);
        // Seven frames into the pop, then render with 0 grabs that moment: row 131 must be partly
        // but not fully white, while the settled card is wider than 440 of its 456 px.
        advance(112);
        const int growing = whiteIn(render(QStringLiteral("guidecard-popping"), 0), 131);
        QVERIFY2(growing > 0 && growing < 440, qPrintable(QString::number(growing)));
        const int settled = whiteIn(render(QStringLiteral("guidecard-shown")), 131);
        QVERIFY2(settled > 440, qPrintable(QString::number(settled)));

        m_model->setVisible(false);
        // 200 ms rounds up to 13 frames (208 ms), by which time the card must be fully gone.
        QCOMPARE(whiteIn(render(QStringLiteral("guidecard-hidden"), 200), 86), 0);
    }

    // The coach draws its path from the tile up to the arrow, within the shape it reports,
    // and only while the path applies.
    void theCoachDrawsThePathWithinItsShape_data() {
        QTest::addColumn<GuideModel::Step>("step");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("drag") << GuideModel::Step::drag << true;
        QTest::newRow("missed") << GuideModel::Step::missed << true;
        QTest::newRow("confirm") << GuideModel::Step::confirm << false;
        QTest::newRow("ready") << GuideModel::Step::ready << false;
    }

    void theCoachDrawsThePathWithinItsShape() {
        QFETCH(GuideModel::Step, step);
        QFETCH(bool, drawn);
        CoachRoute route;
        route.x = 300;
        route.tileTop = 460;
        m_model->setRoute(route);
        m_model->setStep(step);
        load(QStringLiteral("CoachView.qml"), QSize(640, 600));
        // Still invisible during the delay before the fade.
        QVERIFY(root()->opacity() == 0);
        const QImage image = render(QStringLiteral("coach-%1").arg(QTest::currentDataTag()), 2000);

        QRegion shape;
        // Each mask rectangle is rounded outward to whole pixels and added to a single region.
        for (const QVariant& rect : root()->property("maskRects").toList()) {
            shape += rect.toRectF().toAlignedRect();
        }
        int outside = 0;
        int inPath = 0;
        int nearTip = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!isAccent(image.pixel(x, y))) {
                    continue;
                }
                outside += shape.contains(QPoint(x, y)) ? 0 : 1;
                // Path pixels lie within 2 px of the route's x = 300 and strictly between y 213
                // and 457; tip pixels lie within 8 px of that x and between y 204 and 215.
                inPath += (qAbs(x - 300) <= 2 && y > 205 + 8 && y < 460 - 3) ? 1 : 0;
                nearTip += (qAbs(x - 300) <= 8 && y >= 204 && y <= 215) ? 1 : 0;
            }
        }
        QCOMPARE(outside, 0);
        QCOMPARE(inPath > 20, drawn);
        QCOMPARE(nearTip > 10, drawn);
        // The reported mask is empty exactly when nothing is drawn.
        QCOMPARE(shape.isEmpty(), !drawn);
    }

    // The ghost plays while the user is not at the icon and motion is not reduced; the dots
    // march under the same condition of motion.
    void theGhostPlaysOnlyWhileCoaching_data() {
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("ghost");
        QTest::newRow("coaching") << false << false << true;
        QTest::newRow("pointer on the icon") << true << false << false;
        QTest::newRow("reduced motion") << false << true << false;
    }

    void theGhostPlaysOnlyWhileCoaching() {
        QFETCH(bool, hovering);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, ghost);
        // A process-wide desktop setting; it is reset to false before the comparisons, so a
        // failing comparison does not leave it on for later tests.
        Motion::setDesktopReduceMotion(reduceMotion);
        CoachRoute route;
        route.x = 300;
        route.tileTop = 460;
        m_model->setRoute(route);
        m_model->setHovering(hovering);
        load(QStringLiteral("CoachView.qml"), QSize(640, 600));
        QQuickItem* figure = itemsNamed(root(), QStringLiteral("ghost")).value(0);
        QVERIFY(figure);
        // One whole cycle after the fade-in.
        advance(1000);
        double brightest = 0;
        QSet<double> marches;
        // After the first second, 200 frames of 16 ms sample 3200 ms, recording the ghost's
        // highest opacity and each distinct march value.
        for (int frame = 0; frame < 3200 / 16; ++frame) {
            advance(16);
            brightest = qMax(brightest, figure->opacity());
            marches.insert(root()->property("march").toDouble());
        }
        Motion::setDesktopReduceMotion(false);
        QCOMPARE(brightest > 0.5, ghost);
        // More than one march value means the dots moved; under reduced motion they must stay
        // still.
        QCOMPARE(marches.size() > 1, !reduceMotion);
    }

    // Nothing moves while it cannot be seen: the card faded out, or a guide window hidden.
    void nothingMovesUnseen_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("hideWindow");
        QTest::newRow("card faded out") << "GuideCard.qml" << false;
        QTest::newRow("card's window hidden") << "GuideCard.qml" << true;
        QTest::newRow("coach's window hidden") << "CoachView.qml" << true;
    }

    void nothingMovesUnseen() {
        QFETCH(QString, file);
        QFETCH(bool, hideWindow);
        CoachRoute route;
        route.x = 300;
        route.tileTop = 460;
        m_model->setRoute(route);
        // Each file is loaded at the window size its other tests use.
        load(file, file == QLatin1String("GuideCard.qml") ? QSize(528, 172) : QSize(640, 600));
        advance(1000);
        // Before hiding, at least one endless animation must be running, so the emptiness checked
        // afterwards is meaningful.
        QVERIFY(!endlessAnimations(root()).isEmpty());

        if (hideWindow) {
            m_view->hide();
        } else {
            m_model->setVisible(false);
        }
        advance(300);
        // Comparing the joined list with an empty string makes a failure print the animations that
        // were still running.
        QCOMPARE(endlessAnimations(root()).join("; "), QString());

        if (hideWindow) {
            m_view->show();
        } else {
            m_model->setVisible(true);
        }
        advance(300);
        // Showing again must start the endless animations again.
        QVERIFY(!endlessAnimations(root()).isEmpty());
    }

    void theCoachDrawsNothingBeforeTheRouteIsKnown() {
        load(QStringLiteral("CoachView.qml"), QSize(640, 600));
        const QImage image = render(QStringLiteral("coach-no-route"), 2000);
        // With no route there is no mask; the pixel check samples every second row and column and
        // finds no accent at all.
        QVERIFY(root()->property("maskRects").toList().isEmpty());
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                QVERIFY(!isAccent(image.pixel(x, y)));
            }
        }
    }
};

QTEST_MAIN(TestGuideViews)
#include "tst_guideviews.moc"
