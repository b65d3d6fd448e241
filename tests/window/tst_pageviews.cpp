/*
 * Renders the home, dictation and vocabulary QML pages in a QQuickView without a display and
 * checks their layout and state. Models builds every page model over one simulated desktop, one
 * temporary settings store and a fake signed-in user. Each test gets a fresh Models from init(),
 * then calls load() with a page name and a model. render() steps the manual animation driver to
 * the end of transitions, grabs the window and saves the picture. Items are looked up by object
 * name through item(), frame() and present(). Pixels are classified by colour to check badges and
 * notes, and simulated clock advances drive timed model behaviour.
 */
#include <QAnimationDriver>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "EndlessAnimations.h"
#include "FakeAuthSession.h"
#include "FakeSettingsService.h"
#include "ManualAnimationDriver.h"
#include "core/PendingRecordings.h"
#include "platform/sim/SimDesktop.h"
#include "service/AccountStore.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/QmlTypes.h"
#include "window/models/Profile.h"
#include "window/pages/DictationPageModel.h"
#include "window/pages/HomePageModel.h"
#include "window/pages/VocabularyPageModel.h"

namespace {

// Window size; fitsTheColumn keeps a 30-pixel margin on each side, so content must lie between 30
// and 730.
constexpr int viewWidth = 760;
constexpr int viewHeight = 1100;

// Every page model over one simulated desktop and settings store.
struct Models {
    // Members are built in declaration order and each uses ones declared above it, so reordering
    // them would hand a constructor an object not yet built.
    SimDesktop desktop;
    QTemporaryDir dir;
    // Settings persist under the temporary directory, which is removed with this struct.
    UserDefaults defaults{dir.path()};
    Settings settings{defaults};
    // The lambda runs once at construction to give the fake user a first name for the home page.
    FakeAuthSession auth{[] {
        AuthUser user = FakeAuthSession::user(QStringLiteral("ada"));
        user.firstName = QStringLiteral("Ada");
        return user;
    }()};
    FakeSettingsService service{desktop.clock};
    // The last argument is the version string passed to the backend.
    Backend backend{service, auth, desktop.bundle, QStringLiteral("6.1.0")};
    AccountStore store{backend, auth, desktop.clock, desktop.bundle};
    Profile profile{auth, store};
    PendingRecordings pending{desktop.paths, desktop.clock};
    HomePageModel home{desktop.clock, desktop.accessibility, desktop.audio, pending, store,
                       profile};
    DictationPageModel dictation{settings, desktop.loginItem};
    VocabularyPageModel vocabulary{settings, desktop.clock};

    // Puts one recording file into the desktop's temporary directory and registers it as pending.
    // Only a four-byte RIFF header is written, and the test only needs save() to accept it.
    void savePending() {
        const QString path = desktop.paths.temporaryDirectory() + QStringLiteral("/voxlin-1.wav");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.close();
        QVERIFY(pending.save(path, false));
    }
};

// Counts the pixels in area that pass test. The area is first clipped to the image, so a rect
// reaching past the edge counts only the part inside, and one wholly outside gives 0.
int countPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            n += test(QColor(image.pixel(x, y))) ? 1 : 0;
        }
    }
    return n;
}

bool isOrange(QColor c) {
    // Orange: strong red, middling green, little blue; used for the set-up badge and the login
    // note.
    return c.red() > 220 && c.green() > 120 && c.green() < 190 && c.blue() < 80;
}
bool isGreen(QColor c) {
    // Green: used for the ready badge.
    return c.green() > 170 && c.red() < 110 && c.blue() < 130;
}
bool isRed(QColor c) {
    // Red: used for the duplicate-word problem row.
    return c.red() > 220 && c.green() < 110 && c.blue() < 110;
}

}  // namespace

// The three pages drawn without a display at their main states; pictures kept as artefacts.
class PageViewsTest : public QObject {
    Q_OBJECT

private:
    // Kept ticking, so that an animation started after the others ended runs from its start.
    ManualAnimationDriver m_animations{true};
    // Recreated for each test in init(), so settings and the clock start fresh.
    std::unique_ptr<Models> m_models;
    // Replaced by each load(); cleanup() resets it before m_models because the page holds a
    // pointer to a model inside it.
    std::unique_ptr<QQuickView> m_view;

    void load(const QString& page, QObject* model) {
        m_view = std::make_unique<QQuickView>();
        // A light background gives the colour tests a known ground.
        m_view->setColor(QColor(247, 247, 249));
        // The page's required "model" property is set before the QML is created, so bindings see
        // it from the start.
        m_view->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}});
        // The page's root item follows the window, so its layout is 760 by 1100.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(
            QUrl(QStringLiteral("qrc:/qt-project.org/imports/Voxlin/Ui/pages/%1.qml").arg(page)));
        QVERIFY2(m_view->errors().isEmpty(), qPrintable(m_view->errors().value(0).toString()));
        m_view->resize(viewWidth, viewHeight);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // Lets animations run to their end, then grabs the view and keeps the picture.
    QImage render(const QString& name) {
        // 120 frames of 16 ms is 1.92 s of animation time. processEvents before each step lets
        // animations started on posted events join before time moves.
        for (int frame = 0; frame < 120; ++frame) {
            QCoreApplication::processEvents();
            m_animations.advanceBy(16);
        }
        QImage image = m_view->grabWindow();
        QDir().mkpath(QStringLiteral(VOXLIN_ARTEFACTS));
        image.save(QStringLiteral(VOXLIN_ARTEFACTS "/%1.png").arg(name));
        return image;
    }

    // Searches the root object's children by object name. Returns null, with a warning naming the
    // item, when there is no root or no match.
    QQuickItem* item(const char* name) const {
        if (!m_view->rootObject()) {
            return nullptr;
        }
        auto* found = m_view->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        if (!found) {
            qWarning("no item %s", name);
        }
        return found;
    }

    // The item's place in the window.
    QRectF frame(const char* name) const {
        QQuickItem* found = item(name);
        // The item's own rectangle mapped into scene coordinates; an empty rect if the item is
        // missing.
        return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height()))
                     : QRectF();
    }

    // The chips in the flow, without the repeater that makes them.
    QList<QQuickItem*> chipItems() const {
        // The Repeater is itself a child item of the flow, so it is filtered out by class name.
        QList<QQuickItem*> chips = item("chips")->childItems();
        chips.removeIf([](QQuickItem* child) {
            return QByteArray(child->metaObject()->className()).contains("Repeater");
        });
        return chips;
    }

    // Present on the page: laid out with a height, itself and every parent shown.
    bool present(const char* name) const {
        QQuickItem* found = item(name);
        // isVisible already accounts for hidden parents; the opacity check also treats an item
        // faded more than halfway out as absent.
        return found && found->isVisible() && found->height() > 0 && found->opacity() > 0.5;
    }

    void fitsTheColumn(const char* name) const {
        const QRectF area = frame(name);
        // Fails with the item's name and its horizontal extent, e.g. "chips: 20..700" when it
        // pokes out on the left.
        QVERIFY2(area.left() >= 30 && area.right() <= viewWidth - 30,
                 qPrintable(QStringLiteral("%1: %2..%3")
                                .arg(QString::fromLatin1(name))
                                .arg(area.left())
                                .arg(area.right())));
    }

private slots:
    void initTestCase() {
        registerQmlTypes();
        // One driver for the whole run, so animation time stays under the tests' control.
        m_animations.install();
    }

    void init() { m_models = std::make_unique<Models>(); }

    void cleanup() {
        m_view.reset();
        m_models.reset();
    }

    void homeWithEverythingToDo() {
        Models& m = *m_models;
        m.desktop.accessibility.trusted = false;
        m.desktop.audio.authorizationState = AudioInput::Authorization::NotDetermined;
        m.savePending();
        // The account request will fail with status 503, so the page shows its account section.
        m.service.accountStatus = 503;
        m.store.refresh();
        // Advancing by zero runs the work already due on the simulated clock, letting the refresh
        // finish before the page loads.
        m.desktop.clock.advance(0);
        load(QStringLiteral("HomePage"), &m.home);
        const QImage image = render(QStringLiteral("home-setup"));

        // The sections expected from top to bottom.
        const char* order[] = {"setupSection", "pendingSection", "tryItCard",
                               "firstTiles",   "secondTiles",    "accountSection"};
        qreal last = -1;
        for (const char* name : order) {
            QVERIFY2(present(name), name);
            fitsTheColumn(name);
            // Each section must start below the bottom of the previous one, so none overlap and
            // the order holds.
            QVERIFY2(frame(name).top() > last, name);
            last = frame(name).bottom();
        }
        QVERIFY(last < viewHeight);
        // The badge says set-up is needed: an orange dot at the top right.
        QVERIFY(countPixels(image, QRect(viewWidth / 2, 0, viewWidth / 2, 120), isOrange) > 10);
        QCOMPARE(countPixels(image, QRect(viewWidth / 2, 0, viewWidth / 2, 120), isGreen), 0);
    }

    void homeWhenReady() {
        Models& m = *m_models;
        load(QStringLiteral("HomePage"), &m.home);
        const QImage image = render(QStringLiteral("home-ready"));
        // With the default simulated desktop nothing needs setting up, nothing is pending and the
        // account loads, so all three sections are gone.
        QVERIFY(!present("setupSection"));
        QVERIFY(!present("pendingSection"));
        QVERIFY(!present("accountSection"));
        // The demonstration moves up under the header.
        QVERIFY2(frame("tryItCard").top() < 160,
                 qPrintable(QString::number(frame("tryItCard").top())));
        // The ready badge is green.
        QVERIFY(countPixels(image, QRect(viewWidth / 2, 0, viewWidth / 2, 120), isGreen) > 10);
    }

    void homeSetupCardLeavesOnceGranted() {
        Models& m = *m_models;
        m.desktop.accessibility.trusted = false;
        load(QStringLiteral("HomePage"), &m.home);
        render(QStringLiteral("home-before-grant"));
        QVERIFY(present("setupSection"));
        // Access is granted while the page is open.
        m.desktop.accessibility.trusted = true;
        // 1.5 s of simulated time pass before the page is checked again for the change.
        m.desktop.clock.advance(1.5);
        render(QStringLiteral("home-after-grant"));
        QVERIFY(!present("setupSection"));
    }

    void homeDemoPillShowsOnlyWhileListeningOrWorking() {
        Models& m = *m_models;
        load(QStringLiteral("HomePage"), &m.home);
        render(QStringLiteral("home-demo-idle"));
        // At rest the demonstration pill is fully faded out.
        QVERIFY(item("demoPill")->opacity() < 0.01);
        // Faded out, its clocks and halo stand still.
        QCOMPARE(endlessAnimations(m_view->rootObject()).join("; "), QString());
        // After 2.1 s of simulated time the demonstration is listening and the pill is shown.
        m.desktop.clock.advance(2.1);
        render(QStringLiteral("home-demo-listening"));
        QVERIFY(item("demoPill")->opacity() > 0.99);
        QVERIFY(!endlessAnimations(m_view->rootObject()).isEmpty());
        // 3.6 s more (5.7 s in all) reaches the typed step, and the pill fades out again.
        m.desktop.clock.advance(3.6);  // typed
        render(QStringLiteral("home-demo-typed"));
        QVERIFY(item("demoPill")->opacity() < 0.01);
        QCOMPARE(endlessAnimations(m_view->rootObject()).join("; "), QString());

        // The pointer over the middle tile of the first row previews prompt mode.
        const QRectF tiles = frame("firstTiles");
        // Moving the pointer over the centre of the first row of tiles, its middle tile, turns on
        // the prompt preview in the home model.
        QTest::mouseMove(m_view.get(), tiles.center().toPoint());
        render(QStringLiteral("home-demo-prompt"));
        QVERIFY(m.home.demoPrompt());
        // Moving away to the bottom-left corner turns it off.
        QTest::mouseMove(m_view.get(), QPoint(5, viewHeight - 5));
        QVERIFY(!m.home.demoPrompt());
    }

    // Closed or minimised, the page reads nothing and its demonstration stands still; shown
    // again, both start afresh.
    void homeRunsNothingWhileItsWindowIsAway_data() {
        // Each row runs the same checks, with the window either hidden or minimised.
        QTest::addColumn<bool>("minimise");
        QTest::newRow("closed") << false;
        QTest::newRow("minimised") << true;
    }

    void homeRunsNothingWhileItsWindowIsAway() {
        QFETCH(bool, minimise);
        Models& m = *m_models;
        load(QStringLiteral("HomePage"), &m.home);
        m.desktop.clock.advance(2.1);
        render(QStringLiteral("home-before-closing"));
        // 2.1 s after loading, the demonstration is listening and has work on the simulated clock.
        QCOMPARE(m.home.tryIt()->stepName(), QStringLiteral("listening"));
        QVERIFY(!endlessAnimations(m_view->rootObject()).isEmpty());
        QVERIFY(m.desktop.clock.scheduledTimers() > 0);

        if (minimise) {
            m_view->showMinimized();
        } else {
            m_view->hide();
        }
        // Delivers the window's change of state to the page before checking.
        QCoreApplication::processEvents();
        QCOMPARE(endlessAnimations(m_view->rootObject()).join("; "), QString());
        // Nothing is left scheduled on the simulated clock while the window is away.
        QCOMPARE(m.desktop.clock.scheduledTimers(), 0);
        m.savePending();
        // A recording saved while the window is away is not counted, even after 5 s.
        m.desktop.clock.advance(5);
        QCOMPARE(m.home.pending(), 0);

        m_view->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Shown again, the page reads the pending recordings at once.
        QCOMPARE(m.home.pending(), 1);
        // The demonstration restarts from its first step rather than resuming.
        QCOMPARE(m.home.tryIt()->stepName(), QStringLiteral("idle"));
        m.desktop.clock.advance(2.1);
        render(QStringLiteral("home-after-reopening"));
        QCOMPARE(m.home.tryIt()->stepName(), QStringLiteral("listening"));
        QVERIFY(!endlessAnimations(m_view->rootObject()).isEmpty());
    }

    void dictationDefaults() {
        Models& m = *m_models;
        load(QStringLiteral("DictationPage"), &m.dictation);
        render(QStringLiteral("dictation"));
        // The default hold delay is shown with two decimals.
        QCOMPARE(item("delayLabel")->property("text").toString(), QStringLiteral("0.30 s"));
        QCOMPARE(item("languagePicker")->property("displayText").toString(),
                 QStringLiteral("Detect automatically"));
        QVERIFY(!present("loginNote"));
        QVERIFY(!item("loginSwitch")->property("checked").toBool());
        for (const char* name : {"delaySlider", "languagePicker", "loginSwitch", "soundsSwitch"}) {
            fitsTheColumn(name);
        }
        // The slider stores only multiples of 0.05 s.
        QQuickItem* slider = item("delaySlider");
        // Setting the value and emitting moved stands in for a drag by the user.
        slider->setProperty("value", 0.33);
        QMetaObject::invokeMethod(slider, "moved");
        render(QStringLiteral("dictation-delay-moved"));
        // 0.33 is stored as the nearest multiple of 0.05: 0.33 / 0.05 = 6.6, rounded to 7, giving
        // 0.35.
        QCOMPARE(m.defaults.object(SettingsKey::holdDelay).toDouble(), 0.35);
        QCOMPARE(item("delayLabel")->property("text").toString(), QStringLiteral("0.35 s"));
        // Its digits are of one width: the label keeps its width as the number changes.
        const qreal width = item("delayLabel")->implicitWidth();
        // Setting the delay through the model still updates the label, whose width must stay
        // unchanged for each value.
        for (const double delay : {0.15, 0.2, 0.45, 0.7, 1.0}) {
            m.dictation.setHoldDelay(delay);
            QCOMPARE(item("delayLabel")->implicitWidth(), width);
        }
    }

    void dictationLoginFailureAndAStrangeLanguage() {
        Models& m = *m_models;
        // A language code the picker does not list.
        m.defaults.setValue(SettingsKey::languageCode, QStringLiteral("tlh"));
        load(QStringLiteral("DictationPage"), &m.dictation);
        m.desktop.loginItem.failWith = QStringLiteral("Read-only file system");
        // The failure must be logged with exactly this text; any other warning fails the test.
        QTest::ignoreMessage(QtWarningMsg,
                             "Voxlin: launch at login change failed: Read-only file system");
        // Emitting toggled(true) stands in for the user switching launch at login on.
        QMetaObject::invokeMethod(item("loginSwitch"), "toggled", Q_ARG(bool, true));
        const QImage image = render(QStringLiteral("dictation-login-failed"));
        QVERIFY(present("loginNote"));
        // After the failure the switch falls back to off and the orange note explains why.
        QVERIFY(!item("loginSwitch")->property("checked").toBool());
        QVERIFY(countPixels(image, frame("loginNote").toRect(), isOrange) > 10);
        // Where the user can do by hand what failed.
        QCOMPARE(item("openLoginItems")->property("text").toString(),
                 QStringLiteral("Open Login Items"));
        QVERIFY(present("openLoginItems"));
        QMetaObject::invokeMethod(item("openLoginItems"), "clicked");
        // Clicking the button asks the simulated login item to open its settings once.
        QCOMPARE(m.desktop.loginItem.settingsOpened, 1);
        QCOMPARE(item("languagePicker")->property("displayText").toString(),
                 QStringLiteral("Other (tlh)"));
    }

    void vocabularyEmpty() {
        Models& m = *m_models;
        load(QStringLiteral("VocabularyPage"), &m.vocabulary);
        render(QStringLiteral("vocabulary-empty"));
        QVERIFY(present("emptyState"));
        // The empty-state icon is centred within 2 pixels of x = 380.
        QVERIFY2(qAbs(frame("emptyIcon").center().x() - viewWidth / 2) <= 2,
                 qPrintable(QString::number(frame("emptyIcon").center().x())));
        QVERIFY(!present("chips"));
        QVERIFY(!present("problemRow"));
        // With an empty draft the add button is disabled.
        QVERIFY(!item("addButton")->isEnabled());
        QCOMPARE(item("countLabel")->property("text").toString(), QStringLiteral("0 of 100"));
    }

    void vocabularyEntryFieldAddsOnReturnAndKeepsTheFocus() {
        Models& m = *m_models;
        load(QStringLiteral("VocabularyPage"), &m.vocabulary);
        render(QStringLiteral("vocabulary-before-typing"));
        QQuickItem* field = item("entryField");
        field->forceActiveFocus();
        // Typed key by key. The literal's size leaves out the terminating zero, so only its nine
        // characters are sent.
        for (const char c : QByteArrayLiteral("Acme, Foo")) {
            QTest::keyClick(m_view.get(), c);
        }
        QCOMPARE(m.vocabulary.draft(), QStringLiteral("Acme, Foo"));
        QVERIFY(item("addButton")->isEnabled());
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        // Return adds the draft, split at the comma and trimmed, as two keywords stored one per
        // line.
        QCOMPARE(m.defaults.string(SettingsKey::keywords), QStringLiteral("Acme\nFoo"));
        QCOMPARE(field->property("text").toString(), QString());
        // The field is emptied but keeps the focus for the next word.
        QVERIFY(field->hasActiveFocus());
        render(QStringLiteral("vocabulary-after-typing"));
        QVERIFY(present("chips"));
        QCOMPARE(item("countLabel")->property("text").toString(), QStringLiteral("2 of 100"));
        QCOMPARE(chipItems().size(), 2);

        // A removed chip shrinks away before it leaves the flow; the last one too, while the
        // empty state comes in.
        m.vocabulary.remove(QStringLiteral("Acme"));
        // Right after removal the chip is still in the flow while it shrinks.
        QCOMPARE(chipItems().size(), 2);
        render(QStringLiteral("vocabulary-after-removal"));
        QCOMPARE(chipItems().size(), 1);
        m.vocabulary.remove(QStringLiteral("Foo"));
        for (int frame = 0; frame < 6; ++frame) {
            QCoreApplication::processEvents();
            // Six frames, 96 ms of animation, catch the last chip partway through shrinking.
            m_animations.advanceBy(16);
        }
        QVERIFY(item("chips")->isVisible());
        QCOMPARE(chipItems().size(), 1);
        const qreal shrinking = chipItems().first()->childItems().first()->opacity();
        // The chip's first child is partly faded, strictly between 0 and 1.
        QVERIFY2(shrinking > 0 && shrinking < 1, qPrintable(QString::number(shrinking)));
        render(QStringLiteral("vocabulary-after-removing-the-last"));
        QVERIFY(!present("chips"));
        QVERIFY(present("emptyState"));
    }

    void vocabularyWithWordsAndAProblem() {
        Models& m = *m_models;
        QStringList words;
        for (int i = 0; i < 24; ++i) {
            words << QStringLiteral("Term number %1").arg(i);
        }
        // Stored one per line before the page loads, so the page starts with 24 words.
        m.defaults.setValue(SettingsKey::keywords, words.join(QLatin1Char('\n')));
        load(QStringLiteral("VocabularyPage"), &m.vocabulary);
        m.vocabulary.setDraft(QStringLiteral("term number 3"));
        // "term number 3" differs only in case from an existing word. Adding it shows the red
        // problem row, and the count stays at 24.
        m.vocabulary.add();
        const QImage image = render(QStringLiteral("vocabulary-words"));
        QVERIFY(present("chips"));
        QVERIFY(!present("emptyState"));
        QVERIFY(present("problemRow"));
        QVERIFY(countPixels(image, frame("problemRow").toRect(), isRed) > 10);
        QCOMPARE(item("countLabel")->property("text").toString(), QStringLiteral("24 of 100"));
        // Every chip lies inside the flow, which wraps them into several rows.
        const QRectF flow = frame("chips");
        const QList<QQuickItem*> chips = chipItems();
        QCOMPARE(chips.size(), 24);
        qreal lowest = 0;
        for (QQuickItem* chip : chips) {
            const QRectF area = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
            QVERIFY(area.width() > 0);
            // Half a pixel of slack allows for rounding in the scene mapping.
            QVERIFY(flow.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area));
            lowest = std::max(lowest, area.top());
        }
        // A chip starting more than 40 pixels below the flow's top shows the words wrapped onto
        // more than one row.
        QVERIFY(lowest > flow.top() + 40);
    }
};

QTEST_MAIN(PageViewsTest)
#include "tst_pageviews.moc"
