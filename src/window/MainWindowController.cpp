/*
 * Makes the main QQuickView when it is shown and releases it when it is hidden. The view is handed
 * the navigation, the gate model, the profile, the service objects, the pages and the menu. The
 * navigation, profile and gate model outlive each view, so a reopened window shows the same state.
 * The frame is written to MainWindow.ini in the settings folder one second after the last move, on
 * quit, and on close. It is restored from the last close in this run, or else from disk.
 * shareEngine, bind, setPages and setMenu must come before the first show.
 */
#include "MainWindowController.h"

#include "ApplicationIconProvider.h"

#include <malloc.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QSettings>

#include "QmlTypes.h"
#include "models/MainWindowModel.h"
#include "models/Profile.h"
#include "models/WindowMenu.h"
#include "platform/Clock.h"
#include "service/AccountStore.h"

namespace {

const QString frameKey = QStringLiteral("MainWindow/frame");

}  // namespace

MainWindowController::MainWindowController(Clock& clock, QString settingsFolder, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_navigation(clock),
      m_settingsFolder(std::move(settingsFolder)) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &MainWindowController::saveFrame);
    }
}

MainWindowController::~MainWindowController() {
    // A hidden window has already saved its frame and left m_window when it was released.
    if (m_window && m_window->isVisible()) {
        saveFrame();
    }
    // The view goes before the models it binds to.
    m_window.reset();
    m_closed.reset();
}

void MainWindowController::bind(const MainWindowServices& services) {
    // Calling bind again replaces the services and the profile. A gate model that already exists
    // keeps the services it was made with.
    m_services.emplace(services);
    m_profile = std::make_unique<Profile>(services.auth, services.accountStore);
}

void MainWindowController::show(std::optional<MainSection> section) {
    if (section) {
        // A window that is on screen takes the section with go. A closed or minimized one takes it
        // with jump, before it appears.
        const bool onScreen =
            m_window && m_window->isVisible() && m_window->visibility() != QWindow::Minimized;
        if (onScreen) {
            m_navigation.go(*section);
        } else {
            m_navigation.jump(*section);
        }
    }
    if (!m_window) {
        createWindow();
    }
    if (m_window->visibility() == QWindow::Minimized) {
        m_window->showNormal();
    } else {
        m_window->show();
    }
    // An already open window is brought in front of the others and asked for focus.
    m_window->raise();
    m_window->requestActivate();
}

void MainWindowController::setMenu(WindowMenu* menu) {
    m_menu = menu;
}

void MainWindowController::shareEngine(QQmlEngine* engine) {
    m_engine = engine;
}

void MainWindowController::createWindow() {
    m_window = makeQuickView(m_engine);
    // The engine owns the provider.
    const QString iconProvider = QString::fromLatin1(ApplicationIconProvider::name);
    // A shared engine keeps its providers across views, so the provider is added only once. A view
    // with its own engine gets a new one.
    if (!m_window->engine()->imageProvider(iconProvider)) {
        m_window->engine()->addImageProvider(iconProvider, new ApplicationIconProvider);
    }
    m_window->setTitle(QStringLiteral("Voxlin"));
    m_window->setIcon(QIcon(QStringLiteral(":/voxlin/icons/io.voxlin.Voxlin.svg")));
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    m_window->setColor(Qt::white);
    m_window->setMinimumSize(QSize(minimumWidth, minimumHeight));
    // Without bind, no QML is loaded and the view stays empty. The gate model and its signal
    // connections are made with the first window and reused by later ones.
    if (m_services) {
        if (!m_model) {
            m_model = std::make_unique<MainWindowModel>(m_services->auth, m_navigation,
                                                        m_services->account, m_services->sync);
            connect(m_model.get(), &MainWindowModel::userAppeared, this,
                    &MainWindowController::userAppeared);
            connect(m_model.get(), &MainWindowModel::signInScreenShown, this,
                    &MainWindowController::signInScreenShown);
        }
        // Initial properties take effect only when set before setSource. pages and menu are null
        // if never set, or if they were destroyed.
        m_window->setInitialProperties({
            {QStringLiteral("navigation"), QVariant::fromValue(&m_navigation)},
            {QStringLiteral("gate"), QVariant::fromValue(m_model.get())},
            {QStringLiteral("profile"), QVariant::fromValue(m_profile.get())},
            {QStringLiteral("signIn"), QVariant::fromValue(&m_services->signIn)},
            {QStringLiteral("account"), QVariant::fromValue(&m_services->accountStore)},
            {QStringLiteral("pages"), QVariant::fromValue(m_pages.data())},
            {QStringLiteral("menu"), QVariant::fromValue(m_menu.data())},
        });
        m_window->setSource(viewUrl(QStringLiteral("shell/MainView.qml")));
    }
    // Centred first; the frame it had when last closed, or one kept from an earlier run,
    // takes its place.
    QRect frame(0, 0, contentWidth, contentHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    // The frame of the last window closed in this run wins over the one on disk.
    if (const auto saved = m_frame ? m_frame : savedFrame()) {
        frame = *saved;
    }
    m_window->setGeometry(frame);
    // Not while it is being deleted, when it is no longer ours.
    connect(m_window.get(), &QWindow::visibleChanged, this,
            [this, window = m_window.get()](bool visible) {
                // Hiding counts as closing: the frame is saved, then the view is released.
                if (!visible && window == m_window.get()) {
                    saveFrame();
                    releaseWindow();
                }
            });
    // Every move or resize goes through frameMoved, which restarts the delayed save.
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged,
                         &QWindow::heightChanged}) {
        connect(m_window.get(), changed, this, &MainWindowController::frameMoved);
    }
}

void MainWindowController::releaseWindow() {
    // Kept so that the next createWindow in this run reopens the window where it was.
    m_frame = m_window->geometry();
    m_frameSave.reset();
    // The view is not deleted here, because this runs inside its own visibleChanged signal.
    // m_closed holds it until the posted task runs.
    m_closed = std::move(m_window);
    m_clock.post(this, [this] {
        m_closed.reset();
        // What only the views used goes now, not at some later collection; a view's own
        // engine went with it.
        if (m_engine) {
            m_engine->collectGarbage();
            m_engine->trimComponentCache();
        }
        // The C library would otherwise keep the freed pages for later allocations.
        malloc_trim(0);
    });
}

void MainWindowController::frameMoved() {
    // Kept a moment after the last move, so a drag writes once and a killed process keeps it.
    m_frameSave = m_clock.singleShot(1.0, this, [this] { saveFrame(); });
}

QString MainWindowController::framePath() const {
    // For example, a settings folder F gives the file F/MainWindow.ini.
    return m_settingsFolder + QStringLiteral("/MainWindow.ini");
}

void MainWindowController::saveFrame() const {
    // An empty settings folder turns off both saving and reading the frame.
    if (!m_window || m_settingsFolder.isEmpty()) {
        return;
    }
    QSettings settings(framePath(), QSettings::IniFormat);
    // QWindow::geometry excludes the window decorations, which matches what setGeometry takes when
    // the frame is restored.
    settings.setValue(frameKey, m_window->geometry());
}

std::optional<QRect> MainWindowController::savedFrame() const {
    if (m_settingsFolder.isEmpty()) {
        return std::nullopt;
    }
    const QRect frame = QSettings(framePath(), QSettings::IniFormat).value(frameKey).toRect();
    // A missing key gives an invalid rect. A stored frame of 700 by 500 is dropped for being under
    // the 820 by 600 minimum, and the centred default is used instead.
    if (!frame.isValid() || frame.width() < minimumWidth || frame.height() < minimumHeight) {
        return std::nullopt;
    }
    // A frame left on a screen that is gone would open the window out of sight.
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Any overlap with a screen's available area is enough, even a thin strip.
        if (screen->availableGeometry().intersects(frame)) {
            return frame;
        }
    }
    return std::nullopt;
}
