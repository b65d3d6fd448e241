/*
 * Renders WritingPage.qml over a real WritingPageModel in an offscreen window and checks its
 * layout, the cross-fade when cleanup is turned off, the dimmed polish example and mouse input
 * that reaches the store. Each test builds a Scene whose members are created in declaration order:
 * temporary directory, store, settings, model and then the page, which is given the model's
 * address. The manual animation driver is installed once, so run() and render() decide how far
 * time moves.
 */
#include <QTemporaryDir>
#include <QTest>

#include "OffscreenPage.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/pages/WritingPageModel.h"

// WritingPage.qml over its model, drawn without a display.
class TestWritingPageView : public QObject {
    Q_OBJECT

private:
    ManualAnimationDriver m_animations;

    struct Scene {
        QTemporaryDir dir;
        UserDefaults defaults{dir.path()};
        Settings settings{defaults};
        WritingPageModel model{settings};
        // Height 1500 leaves room for all four sections; the layout test checks that the last
        // bottom stays within it.
        OffscreenPage page{QStringLiteral("WritingPage"), &model, QSize(760, 1500)};
    };

    // Reads the QML "text" property, which the items expose only as a dynamic property.
    static QString textOf(QQuickItem* item) { return item->property("text").toString(); }

private slots:
    void initTestCase() { m_animations.install(); }

    void sectionsStackInOrderWithinTheColumn() {
        Scene s;
        QVERIFY2(s.page.errors().isEmpty(), qPrintable(s.page.errors()));
        s.page.render(m_animations, QStringLiteral("writing"));
        qreal previousBottom = 0;
        // Each section must start at or below the previous one's bottom and sit at least 20 inside
        // both sides of the 760-wide window.
        for (const char* name : {"cleanupExample", "modelPicker", "shiftRow", "polishExample"}) {
            QQuickItem* item = s.page.find(QLatin1String(name));
            QVERIFY2(OffscreenPage::shown(item), name);
            const QRectF frame = OffscreenPage::frame(item);
            QVERIFY2(frame.top() >= previousBottom, name);
            QVERIFY2(frame.left() >= 20 && frame.right() <= 740, name);
            previousBottom = frame.bottom();
        }
        QVERIFY(previousBottom <= 1500);
    }

    void cleanupOffShowsTheRawTextWithACrossFade() {
        Scene s;
        QVERIFY2(s.page.errors().isEmpty(), qPrintable(s.page.errors()));
        s.page.run(m_animations);
        QQuickItem* example = s.page.find(QStringLiteral("cleanupExample"));
        QCOMPARE(textOf(s.page.find(QStringLiteral("result"))),
                 QStringLiteral("I think we should paint it yellow."));

        // Writes through the store, not the model, so the view must follow a change made in the
        // store.
        s.settings.defaults().setValue(SettingsKey::cleanupEnabled, false);
        s.page.run(m_animations, 112);
        // Half way, the old and the new text both show.
        QQuickItem* result = nullptr;
        // Keeps the last descendant of the example named "result".
        for (QQuickItem* item : example->findChildren<QQuickItem*>()) {
            if (item->objectName() == QLatin1String("result")) {
                result = item;
            }
        }
        QVERIFY(result);
        int fading = 0;
        // Counts the children caught mid-fade, with opacity strictly between 0.1 and 0.9; 2 means
        // the old and the new line are both showing.
        for (QQuickItem* line : result->childItems()) {
            fading += line->opacity() > 0.1 && line->opacity() < 0.9 ? 1 : 0;
        }
        QCOMPARE(fading, 2);
        // Rendering lets the fade finish before the final text is read.
        s.page.render(m_animations, QStringLiteral("writing-cleanup-off"));
        QCOMPARE(
            textOf(result),
            QStringLiteral("So um, I think we should paint it green, no wait, make it yellow."));
        QQuickItem* label = s.page.find(QStringLiteral("resultLabel"));
        QCOMPARE(label->property("text").toString(),
                 QStringLiteral("Voxlin writes, with cleanup off"));
    }

    void polishOffDimsOnlyTheExample() {
        Scene s;
        QVERIFY2(s.page.errors().isEmpty(), qPrintable(s.page.errors()));
        s.model.setPolishSelection(false);
        s.page.render(m_animations, QStringLiteral("writing-polish-off"));
        // Only the example dims to 0.5; the switch keeps full opacity and stays enabled, so polish
        // can be turned back on.
        QCOMPARE(s.page.find(QStringLiteral("polishExample"))->opacity(), 0.5);
        QQuickItem* toggle = s.page.find(QStringLiteral("polishSwitch"));
        QCOMPARE(toggle->opacity(), 1.0);
        QVERIFY(toggle->isEnabled());
        QCOMPARE(toggle->property("checked").toBool(), false);
    }

    void clickingAModelRowWritesTheStoreAndTheShiftSubtitleFollows() {
        Scene s;
        QVERIFY2(s.page.errors().isEmpty(), qPrintable(s.page.errors()));
        s.page.run(m_animations);
        QQuickItem* extended = s.page.find(QStringLiteral("option-extended"));
        QVERIFY(extended);
        // Clicks at the centre of the option's frame, in window coordinates.
        QTest::mouseClick(&s.page.view(), Qt::LeftButton, {},
                          OffscreenPage::frame(extended).center().toPoint());
        QCOMPARE(s.defaults.string(SettingsKey::cleanupModel), QStringLiteral("extended"));

        QQuickItem* shift = s.page.find(QStringLiteral("shiftRow"));
        const QString holding = shift->property("subtitle").toString();
        QCOMPARE(holding, QStringLiteral("Prompt mode is on while you hold Shift down."));
        // Set through the model; the subtitle changes at once, without running animations.
        s.model.setShiftToggles(true);
        QCOMPARE(shift->property("subtitle").toString(),
                 QStringLiteral("Each press of Shift switches prompt mode on or off."));
    }
};

QTEST_MAIN(TestWritingPageView)
#include "tst_writingpageview.moc"
