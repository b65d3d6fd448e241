/*
 * Drives the main window's QML shell in an off-screen QQuickView built on fake services, and
 * checks what it draws, how its texts fit, how it answers keys and assistive technology, and how
 * the window controller keeps its section and frame. init builds a fresh chain of fakes for each
 * test; open then creates the gate model and the view, handing every model to MainView.qml as
 * initial properties. Time moves only through settle, which steps the simulated desktop clock and
 * the manual animation driver together, so entrances, fades and handovers land on exact frames.
 * The tree helpers walk the visual item tree, which delegates and QML children are found through.
 * cleanup destroys the view before the models it shows, and runs posted clock work before the
 * desktop goes.
 */
#include <QAccessible>
#include <QAnimationDriver>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "AccessibleWalk.h"
#include "EndlessAnimations.h"
#include "FakeAuthSession.h"
#include "FakeSettingsService.h"
#include "ManualAnimationDriver.h"
#include "auth/AuthClient.h"
#include "auth/FileSecretStore.h"
#include "auth/SignInFlow.h"
#include "platform/sim/SimDesktop.h"
#include "service/AccountPort.h"
#include "service/AccountStore.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/SettingsSyncPort.h"
#include "service/UserDefaults.h"
#include "window/MainWindowController.h"
#include "window/QmlTypes.h"
#include "window/models/MainNavigation.h"
#include "window/models/MainWindowModel.h"
#include "window/models/Profile.h"
#include "window/models/StatusMenu.h"
#include "window/models/WindowMenu.h"
#include "window/pages/WritingPageModel.h"

namespace {

// Account port that finishes start and refresh at once and always reports signed out, so the gate
// never waits on a real account service.
struct NoAccount : AccountPort {
    void configure(const QString&, const QString&) override {}
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<> refresh() override { co_return; }
    bool isSignedIn() const override { return false; }
};

// Sync port whose start does nothing and whose sync completes immediately.
struct NoSync : SettingsSyncPort {
    void start() override {}
    QCoro::Task<> sync() override { co_return; }
};

}  // namespace

// The sign-in form's model as the view sees it, set to any state without a service.
class FakeSignInFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(int step MEMBER step NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER busy NOTIFY changed)
    Q_PROPERTY(QString errorText MEMBER errorText NOTIFY changed)

public:
    int mode() const { return m_mode; }
    // Changing the mode always sends the form back to the credentials step. A single changed
    // signal serves every property, so the view rereads them all.
    void setMode(int mode) {
        m_mode = mode;
        step = int(SignInFlow::Step::Credentials);
        emit changed();
    }
    // Sets mode, step and error together and emits once, so the view never sees a mixed state. The
    // error defaults to empty.
    void set(SignInFlow::Mode mode, SignInFlow::Step newStep, QString error = {}) {
        m_mode = int(mode);
        step = int(newStep);
        errorText = std::move(error);
        emit changed();
    }
    // Only the e-mail is kept; the other three arguments are ignored.
    Q_INVOKABLE void submitCredentials(const QString& email, const QString&, const QString&,
                                       const QString&) {
        submitted = email;
    }
    // Both are no-ops, so the view's code and resend buttons have something to call.
    Q_INVOKABLE void submitCode(const QString&) {}
    Q_INVOKABLE void resendCode() {}

    // These MEMBER properties emit changed only through setMode or set; assigning them directly
    // from C++ does not notify the view.
    int step = 0;
    bool busy = false;
    QString errorText;
    // Not a property: it is read back from C++ to see what the form submitted.
    QString submitted;

signals:
    void changed();

private:
    int m_mode = 0;
};

// The main window's shell drawn off screen in its states; the pictures stay as artefacts.
class TestShellViews : public QObject {
    Q_OBJECT

private:
    // Installed once in initTestCase, after which animations advance only when settle calls
    // advanceBy.
    ManualAnimationDriver m_animations{true};
    // Rebuilt by init for every test and released by cleanup in the reverse order of their
    // dependencies.
    std::unique_ptr<SimDesktop> m_desktop;
    std::unique_ptr<FakeAuthSession> m_auth;
    std::unique_ptr<FakeSettingsService> m_service;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<AccountStore> m_store;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<MainNavigation> m_navigation;
    // These are held by value for the whole test object, because each gate takes them by
    // reference.
    NoAccount m_account;
    NoSync m_sync;
    // Created by open rather than init, so each opened view gets a gate with a fresh signal
    // connection.
    std::unique_ptr<MainWindowModel> m_gate;
    std::unique_ptr<FakeSignInFlow> m_flow;
    std::unique_ptr<QQuickView> m_view;
    // Counts signInScreenShown from the current gate; init sets it back to zero.
    int m_signInScreens = 0;

    // A page with its model, for the tests that go past the sidebar.
    struct WritingPage {
        // The declaration order is required: each member is built from the one above it, and they
        // are destroyed in the reverse order.
        QTemporaryDir dir;
        UserDefaults defaults{dir.path()};
        Settings settings{defaults};
        WritingPageModel model{settings};
    };
    std::unique_ptr<WritingPage> m_writing;
    // The application's menus and the window's, for the tests of the window's menu.
    struct Menus {
        StatusMenu menus;
        // It is built from the main menu and the status item's menu, so it must come after menus.
        WindowMenu window{*menus.mainMenu(), *menus.statusItem()->menu(), "1.0.0"};
        // Every action performed by either menu is appended here in order, for the tests to
        // compare.
        QList<MenuAction> performed;
        // Both menus get the same recording callback; the extra callback given to setUpMenu does
        // nothing.
        Menus() {
            const auto perform = [this](MenuAction action) {
                performed << action;
            };
            menus.setUpMainMenu(perform);
            menus.setUpMenu(perform, [] {});
        }
    };
    std::unique_ptr<Menus> m_menus;

    // Returns false when the QML has errors or no root object; otherwise it waits until the window
    // is exposed. With no flow it uses the fake one. The menu and pages properties are added only
    // when m_menus or m_writing were created before the call, so tests must make those first.
    bool open(QObject* flow = nullptr) {
        m_gate = std::make_unique<MainWindowModel>(*m_auth, *m_navigation, m_account, m_sync);
        // The counter follows only this gate, so a test sees how often the sign-in screen showed
        // for this view.
        connect(m_gate.get(), &MainWindowModel::signInScreenShown, this,
                [this] { ++m_signInScreens; });
        m_view = std::make_unique<QQuickView>();
        m_view->setColor(Qt::white);
        // The root item follows the view's size, so the 940 by 680 resize below fixes the scene
        // coordinates that the pixel checks use.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        QVariantMap properties{
            {QStringLiteral("navigation"), QVariant::fromValue(m_navigation.get())},
            {QStringLiteral("gate"), QVariant::fromValue(m_gate.get())},
            {QStringLiteral("profile"), QVariant::fromValue(m_profile.get())},
            {QStringLiteral("signIn"), QVariant::fromValue(flow ? flow : m_flow.get())},
            {QStringLiteral("account"), QVariant::fromValue(m_store.get())},
            {QStringLiteral("drifting"), false},
        };
        if (m_menus) {
            properties.insert(QStringLiteral("menu"), QVariant::fromValue(&m_menus->window));
        }
        if (m_writing) {
            properties.insert(
                QStringLiteral("pages"),
                QVariantMap{{QStringLiteral("writing"), QVariant::fromValue(&m_writing->model)}});
        }
        // The properties must be set before setSource, because they are applied as the root object
        // is created.
        m_view->setInitialProperties(properties);
        m_view->setSource(
            QUrl(QStringLiteral("qrc:/qt-project.org/imports/Voxlin/Ui/shell/MainView.qml")));
        // Each error is printed before failing, so the log shows why open returned false.
        for (const QQmlError& error : m_view->errors()) {
            qWarning().noquote() << error.toString();
        }
        if (!m_view->errors().isEmpty() || !m_view->rootObject()) {
            return false;
        }
        // Every layout check assumes this size, for example the sign-in form centred at 340 + 600
        // / 2 = 640.
        m_view->resize(940, 680);
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    // Lets the staggered entrances end, then grabs the view and keeps the picture.
    QImage render(const QString& name, int frames = 150) {
        settle(frames);
        QImage image = m_view->grabWindow();
        QDir().mkpath(QStringLiteral(VOXLIN_ARTEFACTS));
        image.save(QStringLiteral(VOXLIN_ARTEFACTS "/%1.png").arg(name));
        return image;
    }

    // Each frame first delivers pending events, then moves the desktop clock 0.016 s and the
    // animation driver 16 ms, so timers and animations stay in step. For example, settle(11) is
    // 176 ms.
    void settle(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            QCoreApplication::processEvents();
            m_desktop->clock.advance(0.016);
            m_animations.advanceBy(16);
        }
    }

    // The items drawn under root, through the visual tree (delegates have no QObject parent).
    static QList<QQuickItem*> itemsUnder(QQuickItem* root) {
        QList<QQuickItem*> items;
        for (QQuickItem* child : root->childItems()) {
            items << child << itemsUnder(child);
        }
        return items;
    }

    // Returns the first item in pre-order with that object name, or null; it walks the whole tree
    // on each call.
    QQuickItem* find(const QString& name) const {
        for (QQuickItem* item : itemsUnder(m_view->rootObject())) {
            if (item->objectName() == name) {
                return item;
            }
        }
        return nullptr;
    }

    // The item counts as shown only if it and every ancestor are visible with opacity of at least
    // 0.01. A null item passes, because the loop never runs.
    static bool shown(const QQuickItem* item) {
        for (; item; item = item->parentItem()) {
            if (!item->isVisible() || item->opacity() < 0.01) {
                return false;
            }
        }
        return true;
    }

    // The item's own box is mapped into scene coordinates, which equal window pixels because the
    // root fills the view.
    static QRectF sceneRect(const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // Every text on screen is whole: none elided or cut short, none outside the window or
    // outside an ancestor that clips; returns the texts seen.
    QStringList checkTextsFit(QQuickItem* root = nullptr) const {
        QStringList seen;
        const QRectF window(0, 0, m_view->width(), m_view->height());
        const auto items = itemsUnder(root ? root : m_view->rootObject());
        for (const QQuickItem* item : items) {
            if (!item->inherits("QQuickText") || !shown(item)) {
                continue;
            }
            const QString text = item->property("text").toString();
            if (text.isEmpty()) {
                continue;
            }
            seen << text;
            // Elided on purpose is fine; cut short otherwise is not.
            if (item->property("elide").toInt() == Qt::ElideNone) {
                if (item->property("truncated").toBool()) {
                    qWarning() << "cut short:" << text;
                    return {};
                }
            }
            // The box keeps the item's scene position but takes the drawn content size, so a text
            // overflowing its own item is still caught.
            QRectF bounds = sceneRect(item);
            bounds.setWidth(item->property("contentWidth").toReal());
            bounds.setHeight(item->property("contentHeight").toReal());
            // On the first pass the item is tested against the whole window; after that, only
            // ancestors with clip set are tested, each against its own scene box, with one pixel
            // of slack on every side for rounding.
            for (const QQuickItem* clip = item; clip; clip = clip->parentItem()) {
                const QRectF area = clip == item ? window : sceneRect(clip);
                if ((clip == item || clip->clip()) &&
                    !area.adjusted(-1, -1, 1, 1).contains(bounds)) {
                    qWarning() << "clipped:" << text << bounds << area;
                    return {};
                }
            }
        }
        return seen;
    }

    // Each character is sent as a key click to whichever item has focus, so the right field must
    // be focused first.
    void type(const char* text) {
        for (const char* c = text; *c; ++c) {
            QTest::keyClick(m_view.get(), *c);
        }
    }

    // The point is rounded to the nearest pixel.
    static QColor pixel(const QImage& image, const QPointF& at) {
        return QColor(image.pixel(at.toPoint()));
    }

private slots:
    // The driver must be installed and the QML types registered before any view loads
    // MainView.qml.
    void initTestCase() {
        m_animations.install();
        registerQmlTypes();
    }

    // By default each test starts signed in as a user with first and last names. The construction
    // order follows the dependencies: the service and store use the desktop clock, the backend
    // uses the service, auth and bundle, and the profile uses auth and the store.
    void init() {
        m_desktop = std::make_unique<SimDesktop>();
        AuthUser ada = FakeAuthSession::user(QStringLiteral("ada"));
        ada.firstName = QStringLiteral("Ada");
        ada.lastName = QStringLiteral("Lovelace");
        m_auth = std::make_unique<FakeAuthSession>(ada);
        m_service = std::make_unique<FakeSettingsService>(m_desktop->clock);
        m_backend = std::make_unique<Backend>(*m_service, *m_auth, m_desktop->bundle,
                                              QStringLiteral("6.1.0"));
        m_store = std::make_unique<AccountStore>(*m_backend, *m_auth, m_desktop->clock,
                                                 m_desktop->bundle);
        m_profile = std::make_unique<Profile>(*m_auth, *m_store);
        m_navigation = std::make_unique<MainNavigation>(m_desktop->clock);
        m_flow = std::make_unique<FakeSignInFlow>();
        m_signInScreens = 0;
    }

    // The view goes first, so QML drops its references before the models it binds to are
    // destroyed; the models then go in the reverse order of init.
    void cleanup() {
        m_view.reset();
        m_menus.reset();
        m_writing.reset();
        m_gate.reset();
        m_flow.reset();
        m_navigation.reset();
        m_profile.reset();
        m_store.reset();
        m_backend.reset();
        m_service.reset();
        m_auth.reset();
        // Handovers cancelled on the way resume on the next turn and end there.
        m_desktop->clock.runPosted();
        // The desktop is released last, after its clock has run the posted work.
        m_desktop.reset();
    }

    // With auth not yet loaded, the gate shows the launch view instead of the sign-in screen; 30
    // frames are enough for it to appear.
    void launchViewCentresTheIconOnThePage() {
        m_auth->setLoaded(false);
        QVERIFY(open());
        const QImage image = render(QStringLiteral("launch"), 30);
        QVERIFY(shown(find(QStringLiteral("launchView"))));
        QVERIFY(!find(QStringLiteral("signInScreen")));
        // The page colour at the corners; the icon's brand colours in the middle above the
        // indicator.
        QCOMPARE(pixel(image, {5, 5}).rgb(), QColor::fromRgbF(0.969, 0.969, 0.976).rgb());
        // This point is near the window's centre (470, 340), just left of it; a saturation above
        // 80 means brand colour rather than the grey page.
        const QColor icon = pixel(image, {442, 340});
        QVERIFY2(icon.saturation() > 80, qPrintable(icon.name()));
    }

    // Each row gives a mode and step for the fake flow, an optional error, and the title the form
    // must show.
    void signInScreen_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("title");
        using M = SignInFlow::Mode;
        using S = SignInFlow::Step;
        QTest::newRow("password") << int(M::Password) << int(S::Credentials) << QString()
                                  << "Sign in to Voxlin";
        QTest::newRow("email-code")
            << int(M::EmailCode) << int(S::Credentials) << QString() << "Sign in to Voxlin";
        QTest::newRow("sign-up") << int(M::SignUp) << int(S::Credentials) << QString()
                                 << "Create your account";
        QTest::newRow("code") << int(M::EmailCode) << int(S::Code) << QString()
                              << "Check your e-mail";
        QTest::newRow("error") << int(M::Password) << int(S::Credentials)
                               << "Password is incorrect. Try again, or use another method."
                               << "Sign in to Voxlin";
    }

    // Signing out makes the gate show the sign-in screen. The flow is set before open, so the
    // first frame is already in the row's state.
    void signInScreen() {
        QFETCH(int, mode);
        QFETCH(int, step);
        QFETCH(QString, error);
        QFETCH(QString, title);
        m_auth->setUser(std::nullopt);
        m_flow->set(SignInFlow::Mode(mode), SignInFlow::Step(step), error);
        QVERIFY(open());
        const QImage image = render(QStringLiteral("signin-") + QTest::currentDataTag());
        // Opening signed out shows the sign-in screen exactly once.
        QCOMPARE(m_signInScreens, 1);
        QVERIFY(!shown(find(QStringLiteral("launchView"))));

        // The brand panel: 340 wide, the gradient from coral to violet, the worded texts.
        const QColor top = pixel(image, {3, 3});
        const QColor bottom = pixel(image, {336, 676});
        QVERIFY2(top.red() > top.blue(), qPrintable(top.name()));
        QVERIFY2(bottom.blue() > bottom.green(), qPrintable(bottom.name()));
        QCOMPARE(pixel(image, {345, 3}), QColor(Qt::white));
        // The form: 440 wide, centred in the white side, fully shown.
        const QQuickItem* form = find(QStringLiteral("signInView"));
        QVERIFY(form && shown(form));
        const QRectF frame = sceneRect(form);
        QCOMPARE(frame.width(), 440.0);
        // The centre of the white side is 340 + 600 / 2 = 640, with a tolerance of one pixel.
        QVERIFY2(qAbs(frame.center().x() - (340 + 600 / 2.0)) <= 1,
                 qPrintable(QString::number(frame.center().x())));
        QVERIFY(frame.top() >= 0 && frame.bottom() <= 680);

        const QStringList texts = checkTextsFit();
        QVERIFY(!texts.isEmpty());
        QVERIFY(texts.contains(title));
        QVERIFY(texts.contains(QStringLiteral("Welcome to Voxlin")));
        QVERIFY2(texts.contains(QStringLiteral("Hold Alt and speak")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Add Shift to Alt or Ctrl for a clear prompt.")));
        // The error text appears exactly when the row sets one.
        QCOMPARE(texts.contains(error), !error.isEmpty());
        // The password label shows on the credentials step of the password and sign-up modes, and
        // never in e-mail code mode or on the code step.
        QCOMPARE(
            texts.contains(QStringLiteral("Password")),
            mode != int(SignInFlow::Mode::EmailCode) && step == int(SignInFlow::Step::Credentials));
        QCOMPARE(texts.contains(QStringLiteral("First name")),
                 mode == int(SignInFlow::Mode::SignUp));
    }

    // While drifting is on, ticking follows the window: hiding stops it and showing starts it
    // again.
    void theBackgroundDriftsOnlyWhileTheWindowIsShown() {
        m_auth->setUser(std::nullopt);
        QVERIFY(open());
        m_view->rootObject()->setProperty("drifting", true);
        QQuickItem* drift = find(QStringLiteral("driftingGradient"));
        QVERIFY(drift);
        QVERIFY(drift->property("ticking").toBool());
        m_view->hide();
        QVERIFY(!drift->property("ticking").toBool());
        m_view->show();
        QVERIFY(drift->property("ticking").toBool());
    }

    // A closed window runs nothing, whatever it shows; opened again, it moves again.
    void aClosedWindowRunsNothing_data() {
        QTest::addColumn<bool>("loading");
        QTest::newRow("loading") << true;
        QTest::newRow("signed out") << false;
    }

    // Either row leaves a screen with endless animations: loading shows the launch view, and
    // signed out shows the sign-in screen with the drift on.
    void aClosedWindowRunsNothing() {
        QFETCH(bool, loading);
        if (loading) {
            m_auth->setLoaded(false);
        } else {
            m_auth->setUser(std::nullopt);
        }
        QVERIFY(open());
        m_view->rootObject()->setProperty("drifting", true);
        // 60 frames let the entrances start before the first count.
        settle(60);
        QVERIFY(!endlessAnimations(m_view->rootObject()).isEmpty());
        m_view->close();
        // The names are joined into a string, so a failure lists every animation still running
        // after close.
        QCOMPARE(endlessAnimations(m_view->rootObject()).join("; "), QString());
        m_view->show();
        QVERIFY(!endlessAnimations(m_view->rootObject()).isEmpty());
    }

    // The application's keys work signed in or out; the menu lists the tray's commands on a
    // desktop without a tray; the window carries out its own.
    void theWindowMenuCarriesTheApplicationsCommands_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    // Ctrl+comma and Ctrl+Q must reach the menus' callbacks in that order, signed in or out. The
    // about entry is then triggered through the window menu and closed with Escape. A signed-out
    // run stops before the window menu button, which the test looks for only when signed in.
    void theWindowMenuCarriesTheApplicationsCommands() {
        QFETCH(bool, signedIn);
        if (!signedIn) {
            m_auth->setUser(std::nullopt);
        }
        m_menus = std::make_unique<Menus>();
        QVERIFY(open());
        settle(60);
        QTest::keyClick(m_view.get(), Qt::Key_Comma, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(m_menus->performed,
                 QList<MenuAction>({MenuAction::openSettings, MenuAction::quit}));

        m_menus->window.mainMenu(QStringLiteral("about"))->trigger();
        auto* about = m_view->rootObject()->findChild<QObject*>(QStringLiteral("aboutSheet"));
        QVERIFY(about);
        QTRY_VERIFY(about->property("visible").toBool());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!about->property("visible").toBool());
        if (!signedIn) {
            return;
        }

        QQuickItem* button = find(QStringLiteral("windowMenuButton"));
        QVERIFY(button && shown(button));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, sceneRect(button).center().toPoint());
        auto* menu = m_view->rootObject()->findChild<QObject*>(QStringLiteral("windowMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("visible").toBool());
        // Without a tray the popup's count equals the window menu's items. Showing the tray must
        // shrink both, and the popup must follow.
        const int withoutTray = menu->property("count").toInt();
        QCOMPARE(withoutTray, m_menus->window.items().size());
        m_menus->window.setTrayShown(true);
        QTRY_COMPARE(menu->property("count").toInt(), m_menus->window.items().size());
        QVERIFY(menu->property("count").toInt() < withoutTray);
        // invokeMethod returns false if the popup has no close method, which the check turns into
        // a failure.
        QVERIFY(QMetaObject::invokeMethod(menu, "close"));
    }

    // A real flow over an unconfigured client: submitting must fail with a configuration error
    // without any request reaching the fake service, and switching to sign-up must clear that
    // error from the form.
    void theRealFlowDrivesTheForm() {
        // An unconfigured client: every way in fails at once without a request.
        QTemporaryDir folder;
        FileSecretStore secrets(folder.filePath(QStringLiteral("secrets")));
        AuthClient client(*m_service, secrets, m_desktop->clock, QStringLiteral("test"));
        SignInFlow flow(client);
        m_auth->setUser(std::nullopt);
        // The real flow replaces the fake one as the view's signIn property.
        QVERIFY(open(&flow));
        settle(20);
        // The e-mail field must hold focus once the 20 frames have passed; Tab moves to the
        // password field and Return submits.
        type("ada@example.com");
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        type("secret");
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        settle(5);
        QCOMPARE(flow.errorText(), QStringLiteral("Sign-in is not configured."));
        const QImage image = render(QStringLiteral("signin-real-error"), 20);
        QVERIFY(checkTextsFit().contains(flow.errorText()));
        QVERIFY(m_service->requests().isEmpty());

        flow.setMode(SignInFlow::Mode::SignUp);
        render(QStringLiteral("signin-real-signup"), 20);
        const QStringList texts = checkTextsFit();
        QVERIFY(texts.contains(QStringLiteral("Create your account")));
        QVERIFY(texts.contains(QStringLiteral("First name")));
        QVERIFY(!texts.contains(QStringLiteral("Sign-in is not configured.")));
    }

    // The fake stores the e-mail as given, so matching it without the typed spaces shows the form
    // trims before submitting.
    void theFormSubmitsWhatWasTyped() {
        m_auth->setUser(std::nullopt);
        QVERIFY(open());
        render(QStringLiteral("signin-typing"), 20);
        type(" ada@example.com ");
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        type("secret");
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(m_flow->submitted, QStringLiteral("ada@example.com"));
    }

    // Each section name is both the row's tag and its data.
    void sidebarShowsTheSelectedSection_data() {
        QTest::addColumn<QString>("section");
        for (const char* section :
             {"home", "dictation", "vocabulary", "writing", "exceptions", "account"}) {
            QTest::newRow(section) << QString::fromLatin1(section);
        }
    }

    // jump selects the section before the view opens, so no handover plays. Every sidebar entry
    // must be 200 by 32. A sample 8 px in from the right edge counts as tinted when its blue
    // exceeds its green by more than 8, and only the selected entry may be tinted. The account
    // section has no entry, so the chip is tested the same way.
    void sidebarShowsTheSelectedSection() {
        QFETCH(QString, section);
        m_navigation->jump(section);
        QVERIFY(open());
        const QImage image = render(QStringLiteral("sidebar-") + section);
        const QStringList texts = checkTextsFit(find(QStringLiteral("sidebar")));
        for (const char* title : {"Voxlin", "Home", "Dictation", "Vocabulary", "AI writing",
                                  "Apps & websites", "Ada Lovelace", "Account"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(title)), title);
        }
        // Only the selected entry carries the accent wash.
        const QStringList entries{"home", "dictation", "vocabulary", "writing", "exceptions"};
        for (const QString& entry : entries) {
            const QQuickItem* button = find(QStringLiteral("sidebarButton-") + entry);
            QVERIFY(button);
            const QRectF frame = sceneRect(button);
            QCOMPARE(frame.height(), 32.0);
            QCOMPARE(frame.width(), 200.0);
            const QColor wash = pixel(image, {frame.right() - 8, frame.center().y()});
            const bool tinted = wash.blue() > wash.green() + 8;
            QVERIFY2(tinted == (entry == section), qPrintable(entry + " " + wash.name()));
        }
        // The chip's bottom must sit 10 px above the window's 680, at 670; its wash is sampled 30
        // px in from the right and 4 px below the top.
        const QQuickItem* chip = find(QStringLiteral("accountChip"));
        const QRectF chipFrame = sceneRect(chip);
        QCOMPARE(chipFrame.bottom(), 680.0 - 10);
        const QColor chipWash = pixel(image, {chipFrame.right() - 30, chipFrame.top() + 4});
        QCOMPARE(chipWash.blue() > chipWash.green() + 8, section == QLatin1String("account"));
        // The section's page (or its stand-in) alone in the detail area, right of 220.
        QVERIFY(find(QStringLiteral("page-") + section));
        QCOMPARE(sceneRect(find(QStringLiteral("detailArea"))).left(), 220.0);
    }

    void signedInShellWithAnEmptyAndAFailingAccount_data() {
        QTest::addColumn<bool>("failing");
        QTest::newRow("empty") << false;
        QTest::newRow("failing") << true;
    }

    // A status of 500 makes the account refresh fail. Advancing the desktop by the service's
    // latency delivers the reply before the view opens. With no name on the user, the sidebar must
    // still show an upper-case initial and the chip must show the e-mail.
    void signedInShellWithAnEmptyAndAFailingAccount() {
        QFETCH(bool, failing);
        // A user with neither name nor picture; the account record loads or fails.
        m_auth->setUser(FakeAuthSession::user(QStringLiteral("grace")));
        m_service->accountStatus = failing ? 500 : 200;
        m_service->email = QStringLiteral("grace@example.com");
        m_store->refresh();
        m_desktop->advance(m_service->latency);
        QCOMPARE(m_store->hasError(), failing);
        m_navigation->jump(MainSection::account);
        QVERIFY(open());
        render(failing ? QStringLiteral("shell-account-failing")
                       : QStringLiteral("shell-account-empty"));
        const QStringList texts = checkTextsFit(find(QStringLiteral("sidebar")));
        QVERIFY2(texts.contains(QStringLiteral("G")), qPrintable(texts.join('|')));
        QCOMPARE(find(QStringLiteral("chipName"))->property("text").toString(),
                 QStringLiteral("grace@example.com"));
    }

    // A user with only an id set: the chip falls back to the words "Your account" and a question
    // mark as its initial.
    void nobodyAtAllShowsYourAccountAndAQuestionMark() {
        AuthUser nobody;
        nobody.id = QStringLiteral("x");
        m_auth->setUser(nobody);
        QVERIFY(open());
        render(QStringLiteral("shell-nameless"), 60);
        const QStringList texts = checkTextsFit(find(QStringLiteral("sidebar")));
        QVERIFY(texts.contains(QStringLiteral("Your account")));
        QVERIFY(texts.contains(QStringLiteral("?")));
    }

    // Every shown text inside the chip must lie within its frame. The name must report truncated,
    // and checkTextsFit must still pass, since an eliding text is allowed to be cut.
    void aLongNameIsElidedInsideTheChip() {
        AuthUser user = FakeAuthSession::user(QStringLiteral("long"));
        user.firstName = QStringLiteral("Maximiliana Wilhelmina");
        user.lastName = QStringLiteral("Featherstonehaugh-Cholmondeley");
        m_auth->setUser(user);
        QVERIFY(open());
        render(QStringLiteral("shell-long-name"), 60);
        const QQuickItem* chip = find(QStringLiteral("accountChip"));
        const QRectF chipFrame = sceneRect(chip);
        // The cast is needed only because itemsUnder takes a non-const root.
        for (QQuickItem* item : itemsUnder(const_cast<QQuickItem*>(chip))) {
            if (item->inherits("QQuickText") && shown(item)) {
                QVERIFY(chipFrame.contains(sceneRect(item)));
            }
        }
        QVERIFY(find(QStringLiteral("chipName"))->property("truncated").toBool());
        QVERIFY(!checkTextsFit(find(QStringLiteral("sidebar"))).isEmpty());
    }

    // The loop runs twice, once with a picture that loads and once with a path to no file. Each
    // run opens its own view and resets it at the end. The middle of the avatar must be red
    // exactly when the picture loads, and a point 1 px inside its square's corner must never be
    // red, which shows the circular clip. When the picture is missing, the initial is shown in
    // upper case although the first name is lower case.
    void avatarShowsThePictureInACircleOrKeepsTheInitial() {
        QTemporaryDir folder;
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString picture = folder.filePath(QStringLiteral("face.png"));
        QVERIFY(red.save(picture));
        for (const bool loads : {true, false}) {
            AuthUser user = FakeAuthSession::user(QStringLiteral("ada"));
            user.firstName = QStringLiteral("ada");
            user.hasImage = true;
            user.imageUrl =
                QUrl::fromLocalFile(loads ? picture : folder.filePath("gone.png")).toString();
            m_auth->setUser(user);
            QVERIFY(open());
            render(loads ? QStringLiteral("avatar-picture") : QStringLiteral("avatar-missing"), 30);
            QQuickItem* avatar = find(QStringLiteral("avatar"));
            QVERIFY(avatar);
            if (loads) {
                // The check is retried while events run, because the image may load after the
                // frames have passed.
                QTRY_VERIFY(avatar->property("showsImage").toBool());
            } else {
                QVERIFY(!avatar->property("showsImage").toBool());
            }
            // Five more frames, then the picture is saved again under the same name, overwriting
            // the first.
            const QImage image = render(
                loads ? QStringLiteral("avatar-picture") : QStringLiteral("avatar-missing"), 5);
            const QRectF frame = sceneRect(avatar);
            const QColor middle = pixel(image, frame.center());
            const QColor corner = pixel(image, frame.topLeft() + QPointF(1, 1));
            const bool redMiddle = middle.red() > 200 && middle.green() < 60 && middle.blue() < 60;
            QVERIFY2(redMiddle == loads, qPrintable(middle.name()));
            // Clipped to the circle: the square's corner shows what lies behind.
            QVERIFY2(!(corner.red() > 200 && corner.green() < 60), qPrintable(corner.name()));
            if (!loads) {
                QVERIFY(checkTextsFit(find(QStringLiteral("sidebar"))).contains("A"));
            }
            m_view.reset();
        }
    }

    // Signed out on the account section; signing in must reset the section to home at once. Eleven
    // frames are 176 ms of the 0.35 s fade, so both layers must be part-way, between 0.2 and 0.8
    // opacity.
    void signingInFadesFromTheFormToTheSectionsOnHome() {
        m_auth->setUser(std::nullopt);
        m_navigation->jump(MainSection::account);
        QVERIFY(open());
        render(QStringLiteral("fade-before"), 30);
        m_auth->setUser(FakeAuthSession::user(QStringLiteral("ada")));
        QCOMPARE(m_navigation->section(), MainSection::home);
        settle(11);  // about half of 0.35 s
        QVERIFY(find(QStringLiteral("sidebar")));
        const qreal in = find(QStringLiteral("signedInLayer"))->opacity();
        const qreal out = find(QStringLiteral("signedOutLayer"))->opacity();
        QVERIFY2(in > 0.2 && in < 0.8, qPrintable(QString::number(in)));
        QVERIFY2(out > 0.2 && out < 0.8, qPrintable(QString::number(out)));
        render(QStringLiteral("fade-after"), 30);
        QVERIFY(!find(QStringLiteral("signInScreen")));
        QVERIFY(find(QStringLiteral("page-home")));
    }

    // The default section is home. After 5 frames (80 ms) both pages exist and the leaving one is
    // disabled; after 10 more (240 ms in all) only the new page remains, and it is enabled.
    void aHandoverComposesBothPagesThenTheNewOne() {
        QVERIFY(open());
        render(QStringLiteral("handover-before"), 60);
        m_navigation->go(MainSection::writing);
        settle(5);  // 0.08 s: the new page is in, the old one leaving
        QVERIFY(find(QStringLiteral("page-home")));
        QVERIFY(find(QStringLiteral("page-writing")));
        QVERIFY(!find(QStringLiteral("page-home"))->isEnabled());
        settle(10);
        QVERIFY(!find(QStringLiteral("page-home")));
        QVERIFY(find(QStringLiteral("page-writing"))->isEnabled());
    }

    // There is no window before the first show. show without a section keeps the current one,
    // which survives closing and reopening. When closed, show with a section jumps with no
    // handover, leaving only that section on screen; when open, it starts a handover.
    void showKeepsOneWindowAndItsSection() {
        QTemporaryDir folder;
        MainWindowController controller(m_desktop->clock, folder.path());
        QVERIFY(!controller.window());
        controller.show(std::nullopt);
        QQuickView* window = controller.window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Voxlin"));
        QCOMPARE(window->size(), QSize(940, 680));
        QCOMPARE(window->minimumSize(), QSize(820, 600));
        QCOMPARE(controller.navigation().section(), MainSection::home);

        controller.navigation().go(MainSection::writing);
        // A second of simulated time passes before the window closes.
        m_desktop->clock.advance(1);
        window->close();
        QVERIFY(!window->isVisible());
        controller.show(std::nullopt);
        window = controller.window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(controller.navigation().section(), MainSection::writing);

        // Closed: the section is selected without a handover; open: with one.
        window->close();
        controller.show(MainSection::dictation);
        QCOMPARE(controller.navigation().onScreen(), QList<MainSection>{MainSection::dictation});
        QVERIFY(!controller.navigation().isHandingOver());
        QVERIFY(controller.window()->isVisible());
        controller.show(MainSection::vocabulary);
        QVERIFY(controller.navigation().isHandingOver());
        QCOMPARE(controller.navigation().section(), MainSection::vocabulary);
    }

    // Closed, the window and its views go; shown again, they come back with the section and
    // the frame kept.
    void everyControlIsNamed_data() {
        // Mode -1 marks the signed-in row; the other rows set the fake flow's mode and step.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("step");
        using M = SignInFlow::Mode;
        using S = SignInFlow::Step;
        // Signed in when the mode is negative.
        QTest::newRow("signed in") << -1 << 0;
        QTest::newRow("code") << int(M::EmailCode) << int(S::Code);
        QTest::newRow("password") << int(M::Password) << int(S::Credentials);
    }

    // The signed-in row builds the writing page model so that the page's own controls are walked
    // too. unnamedControls lists each control without a name, and the list becomes the failure
    // message.
    void everyControlIsNamed() {
        QFETCH(int, mode);
        QFETCH(int, step);
        if (mode < 0) {
            m_writing = std::make_unique<WritingPage>();
            m_navigation->jump(MainSection::writing);
        } else {
            m_auth->setUser(std::nullopt);
            m_flow->set(SignInFlow::Mode(mode), SignInFlow::Step(step));
        }
        QVERIFY(open());
        settle(150);
        const QStringList faults = AccessibleWalk::unnamedControls(*m_view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Assistive technology hears the password field's name and how long the password is,
    // never the password.
    void thePasswordIsNamedButNeverRead() {
        m_auth->setUser(std::nullopt);
        m_flow->set(SignInFlow::Mode::Password, SignInFlow::Step::Credentials);
        QVERIFY(open());
        settle(150);
        // Accessibility is switched on only after the view has settled.
        QAccessible::setActive(true);
        QQuickItem* field = nullptr;
        // The last QQuickTextInput whose echo mode is not Normal (0) is taken as the password
        // field.
        for (QQuickItem* item : m_view->contentItem()->findChildren<QQuickItem*>()) {
            if (item->inherits("QQuickTextInput") && item->property("echoMode").toInt() != 0) {
                field = item;
            }
        }
        QVERIFY(field);
        field->forceActiveFocus();
        for (const char c : QByteArrayLiteral("hunter2")) {
            QTest::keyClick(m_view.get(), c);
        }
        QCOMPARE(field->property("text").toString(), QStringLiteral("hunter2"));

        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(field);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Password"));
        QCOMPARE(node->role(), QAccessible::EditableText);
        QVERIFY(node->state().passwordEdit);
        QVERIFY(node->state().focused);
        // One mask character for each of the seven typed characters; the value, the text interface
        // and the cursor must all use this form.
        const QString dots(7, QChar(0x25cf));
        QCOMPARE(node->text(QAccessible::Value), dots);
        QAccessibleTextInterface* text = node->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 7);
        QCOMPARE(text->text(0, 7), dots);
        QCOMPARE(text->cursorPosition(), 7);
        // Found where it stands in the tree: under the window, as the focus.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_view.get());
        // Walking up through the parents must reach the window's interface, which must report this
        // field as its focus child.
        QAccessibleInterface* above = node->parent();
        while (above && above != window) {
            above = above->parent();
        }
        QCOMPARE(above, window);
        QCOMPARE(window->focusChild(), node);
    }

    // Eleven Tab steps must cross the six sidebar controls, then the four page controls, and wrap
    // back to the first sidebar entry; Backtab from there must land on the page's last control.
    void tabGoesDownTheSidebarThenThroughThePage() {
        m_writing = std::make_unique<WritingPage>();
        m_navigation->jump(MainSection::writing);
        QVERIFY(open());
        settle(150);
        const QStringList sidebar{"Home",       "Dictation",       "Vocabulary",
                                  "AI writing", "Apps & websites", "Ada Lovelace"};
        const QStringList page{"Clean up my writing", "Standard", "Hold", "Polish selected text"};
        QCOMPARE(AccessibleWalk::tabOrder(*m_view, 11), sidebar + page + QStringList{"Home"});
        QTest::keyClick(m_view.get(), Qt::Key_Backtab);
        QCOMPARE(AccessibleWalk::focusName(*m_view), page.last());
    }

    void sidebarAnswersTheKeys_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("section");
        QTest::newRow("Return on an entry")
            << "sidebarButton-dictation" << int(Qt::Key_Return) << "dictation";
        QTest::newRow("Space on an entry")
            << "sidebarButton-exceptions" << int(Qt::Key_Space) << "exceptions";
        QTest::newRow("Space on the account chip")
            << "accountChip" << int(Qt::Key_Space) << "account";
        QTest::newRow("Return on the account chip")
            << "accountChip" << int(Qt::Key_Return) << "account";
    }

    // Return and Space both activate a sidebar entry or the account chip. The navigation's section
    // property, read as a string, must become the row's section, and the control must keep focus
    // afterwards.
    void sidebarAnswersTheKeys() {
        QFETCH(QString, entry);
        QFETCH(int, key);
        QFETCH(QString, section);
        QVERIFY(open());
        settle(150);
        // The entry's element holds the control.
        QQuickItem* control = find(entry)->nextItemInFocusChain();
        control->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_view.get(), Qt::Key(key));
        settle(60);
        QCOMPARE(m_navigation->property("section").toString(), section);
        QVERIFY(control->hasActiveFocus());
    }

    // QPointer goes null when its object is deleted. Closing schedules the deletion, so runPosted
    // must run before the window and root are gone. Showing again builds a new window with the
    // frame set before closing and the writing section.
    void closingReleasesTheViews() {
        QTemporaryDir folder;
        MainWindowController controller(m_desktop->clock, folder.path());
        controller.bind({*m_auth, *m_store, m_account, m_sync, *m_flow});
        controller.show(MainSection::writing);
        QPointer<QQuickView> window = controller.window();
        QVERIFY(window);
        QPointer<QQuickItem> root = window->rootObject();
        QVERIFY(root);
        const QRect frame(70, 50, 1000, 700);
        window->setGeometry(frame);

        window->close();
        m_desktop->clock.runPosted();
        QVERIFY(!controller.window());
        QVERIFY(!window);
        QVERIFY(!root);

        controller.show(std::nullopt);
        QVERIFY(controller.window() && controller.window()->isVisible());
        QVERIFY(controller.window()->rootObject());
        QCOMPARE(controller.window()->geometry(), frame);
        QCOMPARE(controller.navigation().section(), MainSection::writing);
    }

    void theFrameIsKeptBetweenRuns() {
        QTemporaryDir folder;
        const QRect moved(60, 40, 1000, 700);
        {
            // Two seconds' worth of checks with one folder: a second controller opened while the
            // first is still showing reads the moved frame, and one opened after close reads the
            // last frame.
            MainWindowController first(m_desktop->clock, folder.path());
            first.show(std::nullopt);
            first.window()->setGeometry(moved);
            // Kept a second after the move, while the window is still open.
            QCoreApplication::processEvents();
            m_desktop->clock.advance(1);
            {
                MainWindowController reader(m_desktop->clock, folder.path());
                reader.show(std::nullopt);
                QCOMPARE(reader.window()->geometry(), moved);
            }
            first.window()->setGeometry(moved.translated(10, 10));
            first.window()->close();
        }
        {
            MainWindowController second(m_desktop->clock, folder.path());
            second.show(std::nullopt);
            QCOMPARE(second.window()->geometry(), moved.translated(10, 10));
            // Left on a screen that is gone: centred again.
            second.window()->setGeometry(QRect(9000, 9000, 900, 650));
        }
        MainWindowController third(m_desktop->clock, folder.path());
        third.show(std::nullopt);
        // The third run gets the default size, centred on the primary screen's available area
        // within 2 px of Manhattan distance.
        QCOMPARE(third.window()->size(), QSize(940, 680));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY((third.window()->geometry().center() - screen.center()).manhattanLength() <= 2);
    }
};

// The moc output is included because the Q_OBJECT classes are declared in this .cpp file.
QTEST_MAIN(TestShellViews)
#include "tst_shellviews.moc"
