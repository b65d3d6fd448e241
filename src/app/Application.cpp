/*
 * Builds the program's long-lived objects as members of one heap-allocated Parts and gives each
 * the platform, the settings and the members it works over. It then wires the controller's signals
 * to the caret locator, the guide and the watcher, and forwards page-model requests back to the
 * controller. Members are constructed in declaration order, and every initializer uses only
 * members declared above it, so reordering the declarations would hand unbuilt objects to their
 * users. Desktop pieces that may be absent are replaced by inert fallbacks. The accessors return
 * references into Parts that stay valid while the Application lives.
 */
#include "Application.h"

#include "AccountSession.h"
#include "auth/AuthClient.h"
#include "auth/FallbackSecretStore.h"
#include "auth/FileSecretStore.h"
#include "auth/KeyringSecretStore.h"
#include "auth/SignInFlow.h"
#include "core/AppDelegate.h"
#include "core/AudioRecorder.h"
#include "core/KeystrokeCatcher.h"
#include "core/TextInserter.h"
#include "core/ports/MainWindowPort.h"
#include "platform/Paths.h"
#include "platform/WindowList.h"
#include "selection/AccessibilityGuide.h"
#include "selection/BrowserSite.h"
#include "selection/CaretLocator.h"
#include "selection/GuidePanel.h"
#include "selection/OverlayController.h"
#include "selection/SelectionPolisher.h"
#include "service/AccountStore.h"
#include "service/AppEvents.h"
#include "service/Backend.h"
#include "service/BlockedDictationWatcher.h"
#include "service/QtHttpTransport.h"
#include "service/SettingsSync.h"
#include "service/Transcriber.h"
#include "window/models/MainWindowServices.h"
#include "window/models/StatusMenu.h"
#include "window/pages/PageModels.h"

namespace {

// The desktop's main window once one is set; headless runs have none.
struct MainWindowSlot : MainWindowPort {
    // Requests that come before setMainWindow, or in headless runs, are dropped.
    void show(std::optional<MainSection> section) override {
        if (window) {
            window->show(section);
        }
    }
    // Not owned; setMainWindow points it at the desktop's window.
    MainWindowPort* window = nullptr;
};
// Where no guide is drawn (headless and simulated runs), and on desktops whose windows cannot
// be listed, the guide finds no settings window and shows nothing.
struct NoGuidePanel : GuidePanel {
    // The frame is only remembered, so frame() returns whatever was last set; ordering and mouse
    // calls do nothing.
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override { m_frame = frame; }
    void orderFront() override {}
    void orderOut() override {}
    void setIgnoresMouseEvents(bool) override {}
    QRectF m_frame;
};
struct NoWindowList : WindowList {
    // nullopt tells the guide the windows cannot be listed, as opposed to an empty list of
    // windows.
    std::optional<QList<Window>> onScreenWindows() const override { return std::nullopt; }
    QList<QRectF> visibleFrames() const override { return {}; }
};
}  // namespace

struct Application::Parts {
    // A null windows, card or coach selects the matching member fallback. The Platform is taken by
    // value and copied into the platform member.
    Parts(Platform p, Settings& settings, OverlayWindow& window, WindowList* windows,
          GuidePanel* card, GuidePanel* coach)
        : secretsFile(FileSecretStore::defaultPath(p.paths.dataHome())),
          secrets(keyring, secretsFile),
          auth(transport, secrets, p.clock, Backend::userAgentFor(p.bundle)),
          signInFlow(auth),
          backend(transport, auth, p.bundle),
          transcriber(backend, p.clock),
          accountStore(backend, auth, p.clock, p.bundle),
          events(backend, auth, p.clock, p.accessibility, p.audio, p.bundle, p.paths),
          sync(backend, settings, auth, p.clock, p.workspace),
          watcher(p.clock, p.events, settings, auth, p.accessibility, p.audio, events),
          recorder(p.audio, p.paths),
          keystrokes(p.tap),
          inserter(p.pasteboard, p.keys, p.accessibility, p.clock, events),
          caret(p.accessibility, p.workspace),
          overlay(p.clock, p.workspace, caret, window),
          account(auth, accountStore),
          guide(p.clock, p.workspace, p.accessibility, windows ? *windows : windowList, events,
                card ? *card : guideCard, coach ? *coach : guideCoach),
          site(p.accessibility),
          polisher(p, overlay, inserter, backend, settings),
          controller(p, settings,
                     AppDelegateParts{recorder, keystrokes, overlay, polisher, mainWindow, menu,
                                      inserter, events, account, sync, transcriber, backend}),
          platform(p),
          settings(settings) {
        // Signing out drops the usage events still queued.
        QObject::connect(&accountStore, &AccountStore::signedOut, &events,
                         &AppEvents::forgetQueuedEvents);
        // The receiver of each connection is a member of Parts, so the connections end when the
        // Parts are destroyed.
        QObject::connect(&controller, &AppDelegate::applicationToPrepare, &controller,
                         [this](const RunningApplication& app) { caret.prepare(app); });
        QObject::connect(&controller, &AppDelegate::accessibilityGuideWanted, &guide,
                         &AccessibilityGuide::arm);
        // The flag selects between starting and stopping the watcher.
        QObject::connect(&controller, &AppDelegate::watchBlockedDictations, &watcher,
                         [this](bool on) { on ? watcher.start() : watcher.stop(); });
        // An application counts as a browser only if its identifier is in BrowserSite's list.
        controller.isBrowser = [](const QString& id) {
            return BrowserSite::browsers().contains(id);
        };
        // The hotkey asks the site reader for the host shown by the frontmost application.
        controller.hotkey().frontmostSiteHost = [this](const RunningApplication& app) {
            return site.host(app);
        };
    }

    QtHttpTransport transport;
    KeyringSecretStore keyring;
    FileSecretStore secretsFile;
    FallbackSecretStore secrets;
    AuthClient auth;
    SignInFlow signInFlow;
    Backend backend;
    Transcriber transcriber;
    AccountStore accountStore;
    AppEvents events;
    SettingsSync sync;
    BlockedDictationWatcher watcher;
    AudioRecorder recorder;
    KeystrokeCatcher keystrokes;
    TextInserter inserter;
    CaretLocator caret;
    OverlayController overlay;
    AccountSession account;
    NoGuidePanel guideCard;
    NoGuidePanel guideCoach;
    NoWindowList windowList;
    AccessibilityGuide guide;
    BrowserSite site;
    SelectionPolisher polisher;
    MainWindowSlot mainWindow;
    StatusMenu menu;
    AppDelegate controller;
    Platform platform;
    Settings& settings;
    // Null until the first createPages call.
    std::unique_ptr<PageModels> pages;
};

Application::Application(Platform platform, Settings& settings, OverlayWindow& overlayWindow,
                         WindowList* windowList, GuidePanel* guideCard, GuidePanel* guideCoach)
    : m_parts(std::make_unique<Parts>(platform, settings, overlayWindow, windowList, guideCard,
                                      guideCoach)) {}

// Defaulted here, where Parts is a complete type, so the unique_ptr can destroy it.
Application::~Application() = default;

AppDelegate& Application::controller() {
    return m_parts->controller;
}

void Application::setMainWindow(MainWindowPort& window) {
    m_parts->mainWindow.window = &window;
}

// References into Parts, valid for as long as this Application.
MainWindowServices Application::mainWindowServices() {
    return {m_parts->auth, m_parts->accountStore, m_parts->account, m_parts->sync,
            m_parts->signInFlow};
}

AppEvents& Application::usageEvents() {
    return m_parts->events;
}

// The models are built and connected on the first call only; later calls return the same object
// and ignore installed.
QObject* Application::createPages(const InstalledApplications& installed) {
    Parts& p = *m_parts;
    if (!p.pages) {
        p.pages = std::make_unique<PageModels>(p.platform, p.settings, p.auth, p.accountStore,
                                               p.controller.pendingRecordings(), installed);
        HomePageModel& home = p.pages->homePage();
        AppDelegate& controller = p.controller;
        QObject::connect(&home, &HomePageModel::fixAccessibilityRequested, &controller,
                         &AppDelegate::fixAccessibility);
        QObject::connect(&home, &HomePageModel::fixMicrophoneRequested, &controller,
                         &AppDelegate::fixMicrophone);
        // Asking to transcribe now retries the pending recordings through the controller.
        QObject::connect(&home, &HomePageModel::transcribeNowRequested, &controller,
                         [&controller] { controller.retryPending(true); });
    }
    return p.pages.get();
}

OverlayModel& Application::overlayModel() {
    return m_parts->overlay.model();
}

AccessibilityGuide& Application::accessibilityGuide() {
    return m_parts->guide;
}

StatusMenuModel& Application::statusItem() {
    // Dereferences the pointers the status menu returns, as does mainMenu below.
    return *m_parts->menu.statusItem();
}

MainMenuModel& Application::mainMenu() {
    return *m_parts->menu.mainMenu();
}

// Forwards the backend's address, which is empty when none is usable.
std::optional<QUrl> Application::serviceAddress() const {
    return m_parts->backend.baseURL();
}
