/*
 * Tests ExceptionsPage drawn without a display over an ExceptionsPageModel built on a temporary
 * UserDefaults store, a Settings wrapper and simulated installed applications and bundle. Each
 * test builds a fresh Scene and seeds the stored lists or the model's site draft before calling
 * show, so the page loads with that state already in place. The tests then check which items are
 * shown, where they sit, what pixels they draw and what the store holds after clicks and key
 * presses. Animations move only when a test drives the shared ManualAnimationDriver through the
 * page's run or render, so those calls decide how far any spring or fade has got.
 */
#include <QTemporaryDir>
#include <QTest>

#include "OffscreenPage.h"
#include "platform/sim/SimBundleInfo.h"
#include "platform/sim/SimInstalledApplications.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/pages/ExceptionsPageModel.h"

// ExceptionsPage.qml over its model, drawn without a display.
class TestExceptionsPageView : public QObject {
    Q_OBJECT

private:
    // Installed once in initTestCase before any page exists; every run and render call in the
    // tests steps this driver instead of the wall clock.
    ManualAnimationDriver m_animations;

    // Fields are constructed in declaration order, which the initializers rely on: dir must exist
    // before defaults takes its path, and defaults before settings; the model is made in the
    // constructor body, after installed and bundle are ready.
    struct Scene {
        QTemporaryDir dir;
        UserDefaults defaults{dir.path()};
        Settings settings{defaults};
        SimInstalledApplications installed;
        SimBundleInfo bundle;
        std::unique_ptr<ExceptionsPageModel> model;
        // Left empty until show, so a test can change defaults and the model before the QML loads;
        // being declared after model, it is also destroyed before the model it displays.
        std::unique_ptr<OffscreenPage> page;

        Scene() {
            // An icon file of the application's own, to check that icons reach the rows.
            QImage icon(32, 32, QImage::Format_ARGB32);
            // This colour passes the red test in listedRowsAndTheProblemUnderTheField (red above
            // 200, green and blue below 80), so only this icon counts there.
            icon.fill(QColor(220, 40, 40));
            const QString iconPath = dir.filePath(QStringLiteral("editor.png"));
            icon.save(iconPath);
            // Firefox comes first and has no icon path; chooserPicksByClicking relies on it being
            // the first chooser row.
            installed.installed = {
                {QStringLiteral("firefox"), QStringLiteral("Firefox"), QString()},
                {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), iconPath},
            };
            model = std::make_unique<ExceptionsPageModel>(settings, installed, bundle);
        }
        void show() {
            page = std::make_unique<OffscreenPage>(QStringLiteral("ExceptionsPage"), model.get(),
                                                   QSize(760, 1000));
        }
        void click(QQuickItem* item) {
            // Clicks the centre of the rectangle OffscreenPage::frame reports for the item, so the
            // item must be laid out and on screen first.
            QTest::mouseClick(&page->view(), Qt::LeftButton, {},
                              OffscreenPage::frame(item).center().toPoint());
        }
    };

private slots:
    void initTestCase() { m_animations.install(); }

    // With nothing stored and an empty draft, both lists show their empty notes, and neither the
    // add button nor a problem message appears.
    void emptyListsSayEverythingWorks() {
        Scene s;
        s.show();
        // Load errors are checked first so that a broken QML file fails here with its message
        // rather than later on an item that cannot be found.
        QVERIFY2(s.page->errors().isEmpty(), qPrintable(s.page->errors()));
        s.page->render(m_animations, QStringLiteral("exceptions-empty"));
        QVERIFY(OffscreenPage::shown(s.page->find(QStringLiteral("appsEmpty"))));
        QVERIFY(OffscreenPage::shown(s.page->find(QStringLiteral("sitesEmpty"))));
        QVERIFY(!OffscreenPage::shown(s.page->find(QStringLiteral("addSite"))));
        QVERIFY(!OffscreenPage::shown(s.page->find(QStringLiteral("siteProblem"))));
    }

    void listedRowsAndTheProblemUnderTheField() {
        Scene s;
        // Lists are stored as newline-separated text; com.example.Gone is not among the installed
        // applications, so its row has no installed entry behind it.
        s.defaults.setValue(SettingsKey::disabledApps,
                            QStringLiteral("org.gnome.TextEditor\ncom.example.Gone"));
        s.defaults.setValue(SettingsKey::disabledSites, QStringLiteral("example.org\nb.org"));
        // "notasite" is refused by addSite, which leaves the draft in place and gives the problem
        // message checked below; the add button stays shown because the draft is not empty.
        s.model->setSiteDraft(QStringLiteral("notasite"));
        s.model->addSite();
        s.show();
        QVERIFY2(s.page->errors().isEmpty(), qPrintable(s.page->errors()));
        const QImage image = s.page->render(m_animations, QStringLiteral("exceptions-listed"));
        QVERIFY(!OffscreenPage::shown(s.page->find(QStringLiteral("appsEmpty"))));
        QVERIFY(!OffscreenPage::shown(s.page->find(QStringLiteral("sitesEmpty"))));

        // The installed application's own icon is drawn in its row.
        int red = 0;
        // Counts strongly red pixels in the leftmost 200 columns only; the 32 by 32 icon has 1024
        // pixels, so a threshold of 200 still passes if it is drawn smaller.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 200; ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        }
        QVERIFY2(red > 200, qPrintable(QString::number(red)));

        QQuickItem* field = s.page->find(QStringLiteral("siteField"));
        QQuickItem* problem = s.page->find(QStringLiteral("siteProblem"));
        QVERIFY(OffscreenPage::shown(problem));
        // The message must start at or below the field's bottom edge, not overlap it.
        QVERIFY(OffscreenPage::frame(problem).top() >= OffscreenPage::frame(field).bottom());
        QCOMPARE(problem->property("text").toString(),
                 QStringLiteral("That doesn't look like a website. Try something like figma.com."));
        QVERIFY(OffscreenPage::shown(s.page->find(QStringLiteral("addSite"))));
    }

    // The rows below a removed one slide up instead of jumping.
    void removingARowSpringsTheListShut() {
        Scene s;
        s.defaults.setValue(SettingsKey::disabledApps, QStringLiteral("com.example.Gone"));
        s.defaults.setValue(SettingsKey::disabledSites, QStringLiteral("example.org\nb.org"));
        s.show();
        QVERIFY2(s.page->errors().isEmpty(), qPrintable(s.page->errors()));
        s.page->run(m_animations);
        QQuickItem* field = s.page->find(QStringLiteral("siteField"));
        // The site field lies below both lists, so its top edge measures how far the rows above it
        // have closed up.
        const qreal before = OffscreenPage::frame(field).top();

        s.click(s.page->find(QStringLiteral("remove-example.org")));
        // The model changes at once; only the view's movement is left to the animation.
        QCOMPARE(s.model->sites(), QStringList{"b.org"});
        // Layouts follow on the next frame drawn: the first starts the spring, the second
        // shows it under way.
        s.page->view().grabWindow();
        // Advancing 64 ms between the two frames catches the field partway through its spring.
        s.page->run(m_animations, 64);
        s.page->view().grabWindow();
        const qreal between = OffscreenPage::frame(field).top();
        s.page->render(m_animations, QStringLiteral("exceptions-removed"));
        const qreal after = OffscreenPage::frame(field).top();
        // Strictly falling tops (before, then between, then after) show a gradual move; a jump
        // would make between equal to after.
        QVERIFY2(after < between && between < before,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(before).arg(between).arg(after)));

        s.click(s.page->find(QStringLiteral("remove-com.example.Gone")));
        // Removing the only application leaves an empty stored string, and the empty note returns
        // once the list has settled.
        QCOMPARE(s.defaults.string(SettingsKey::disabledApps), QString());
        s.page->run(m_animations);
        QVERIFY(OffscreenPage::shown(s.page->find(QStringLiteral("appsEmpty"))));
    }

    void typingAndReturnAddsTheSite() {
        Scene s;
        s.show();
        QVERIFY2(s.page->errors().isEmpty(), qPrintable(s.page->errors()));
        s.page->run(m_animations);
        s.click(s.page->find(QStringLiteral("siteField")));
        // The QByteArray is built from a C string, so the loop sends only the visible characters,
        // without the terminating zero.
        for (const char c : QByteArray("Docs.Example.org/a")) {
            QTest::keyClick(&s.page->view(), c);
        }
        QCOMPARE(s.model->siteDraft(), QStringLiteral("Docs.Example.org/a"));
        QTest::keyClick(&s.page->view(), Qt::Key_Return);
        // The stored site is lowercased and loses its path ("Docs.Example.org/a" becomes
        // "docs.example.org"), and the field is emptied after adding.
        QCOMPARE(s.defaults.string(SettingsKey::disabledSites), QStringLiteral("docs.example.org"));
        QCOMPARE(s.page->find(QStringLiteral("siteField"))->property("text").toString(), QString());
    }

    void chooserPicksByClicking() {
        Scene s;
        s.show();
        QVERIFY2(s.page->errors().isEmpty(), qPrintable(s.page->errors()));
        s.page->run(m_animations);
        s.click(s.page->find(QStringLiteral("addApp")));
        QVERIFY(s.model->chooser()->isOpen());
        s.page->run(m_animations);
        QQuickItem* list = s.page->find(QStringLiteral("chooserList"));
        QVERIFY(OffscreenPage::shown(list));
        QQuickItem* accept = s.page->find(QStringLiteral("chooserAccept"));
        // Accept stays disabled until at least one application is selected.
        QVERIFY(!accept->isEnabled());

        // The first row, Firefox.
        const QRectF rows = OffscreenPage::frame(list);
        // A point 20 px below the list's top, centred across it, lands in the first row, which is
        // Firefox in the Scene's order.
        QTest::mouseClick(&s.page->view(), Qt::LeftButton, {},
                          QPoint(int(rows.center().x()), int(rows.top()) + 20));
        QCOMPARE(s.model->chooser()->selectedIds(), QStringList{"firefox"});
        QVERIFY(accept->isEnabled());
        s.page->render(m_animations, QStringLiteral("exceptions-chooser"));
        s.click(accept);
        QVERIFY(!s.model->chooser()->isOpen());
        // Accepting closes the chooser and writes the selected id to the stored application list.
        QCOMPARE(s.defaults.string(SettingsKey::disabledApps), QStringLiteral("firefox"));
    }
};

QTEST_MAIN(TestExceptionsPageView)
#include "tst_exceptionspageview.moc"
