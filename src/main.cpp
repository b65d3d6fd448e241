#include <QApplication>
#include <QDBusConnectionInterface>
#include <QQmlEngine>

#include <optional>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/HeadlessOverlayWindow.h"
#include "core/AppDelegate.h"
#include "platform/Log.h"
#include "platform/QtClock.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"
#include "platform/linux/DbusControlService.h"
#include "platform/linux/DesktopSession.h"
#include "platform/linux/InfoFileBundle.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/QtDesktopShell.h"
#include "platform/linux/ReduceMotion.h"
#include "platform/linux/XdgInstalledApplications.h"
#include "platform/linux/XdgPaths.h"
#include "platform/sim/SimDesktop.h"
#include "platform/wayland/PortalGlobalShortcuts.h"
#include "platform/wayland/WaylandDesktop.h"
#include "platform/wayland/WaylandWorkspace.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopShell.h"
#include "selection/AccessibilityGuide.h"
#include "service/AppEvents.h"
#include "service/LocalServiceStarter.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/MainWindowController.h"
#include "window/QuickGuidePanel.h"
#include "window/QuickOverlayWindow.h"
#include "window/TrayIcon.h"
#include "window/models/Motion.h"
#include "window/models/StatusMenuModel.h"
#include "window/models/WindowMenu.h"

namespace {

// Builds the program over a desktop and runs the event loop; withTray puts its item in the
// desktop's tray, drawnPill shows the pill on screen, and a window list the accessibility guide;
// control, when given, is the program's object on the session bus.
int run(QApplication& app, Platform platform, DesktopShell& shell, bool exitAfterLaunch,
        bool withTray, bool drawnPill, WindowList* windowList = nullptr,
        DbusControlService* control = nullptr) {
    UserDefaults defaults(platform.paths.configHome() + QStringLiteral("/Voxlin"));
    Settings settings(defaults);
    HeadlessOverlayWindow headlessPill;
    // One engine for every view: each engine of its own would hold its own copy of the
    // shared components. It outlives the views, which are declared after it.
    QQmlEngine viewEngine;
    std::optional<QuickOverlayWindow> pill;
    std::optional<QuickGuidePanel> guideCard;
    std::optional<QuickGuidePanel> guideCoach;
    if (drawnPill) {
        pill.emplace(shell, &viewEngine);
    }
    if (drawnPill && windowList) {
        guideCard.emplace(QuickGuidePanel::Kind::card, shell, &viewEngine);
        guideCoach.emplace(QuickGuidePanel::Kind::coach, shell, &viewEngine);
    }
    OverlayWindow& overlayWindow = pill ? static_cast<OverlayWindow&>(*pill) : headlessPill;
    Application application(platform, settings, overlayWindow, windowList,
                            guideCard ? &*guideCard : nullptr, guideCoach ? &*guideCoach : nullptr);
    MainWindowController mainWindow(platform.clock,
                                    platform.paths.configHome() + QStringLiteral("/Voxlin"));
    mainWindow.shareEngine(&viewEngine);
    mainWindow.bind(application.mainWindowServices());
    AppEvents& events = application.usageEvents();
    QObject::connect(&mainWindow, &MainWindowController::userAppeared, &events,
                     &AppEvents::userAppeared);
    QObject::connect(&mainWindow, &MainWindowController::signInScreenShown, &events,
                     &AppEvents::setSignInScreenShown);
    XdgInstalledApplications installedApplications;
    mainWindow.setPages(application.createPages(installedApplications));
    WindowMenu windowMenu(
        application.mainMenu(), *application.statusItem().menu(),
        platform.bundle.value(QStringLiteral("CFBundleShortVersionString")).toString());
    mainWindow.setMenu(&windowMenu);
    application.setMainWindow(mainWindow);
    if (guideCard && guideCoach) {
        AccessibilityGuide& guide = application.accessibilityGuide();
        guideCard->bind(guide.model());
        guideCoach->bind(guide.model());
        QObject::connect(&*guideCard, &QuickGuidePanel::closeRequested, &guide,
                         [&guide] { guide.disarm(); });
        QObject::connect(&*guideCard, &QuickGuidePanel::resetRequested, &guide,
                         [&guide] { guide.resetEntry(); });
    }
    std::optional<TrayIcon> tray;
    if (withTray) {
        tray.emplace(application.statusItem(), shell);
        // Without a tray, the window's menu carries the tray's commands.
        QObject::connect(&*tray, &TrayIcon::waitingForHostChanged, &windowMenu,
                         [&windowMenu](bool waiting) { windowMenu.setTrayShown(!waiting); });
        windowMenu.setTrayShown(true);
        tray->show();
    }
    AppDelegate& controller = application.controller();
    if (control) {
        QObject::connect(control, &DbusControlService::showMainWindowRequested, &controller,
                         &AppDelegate::openMainWindow);
        QObject::connect(control, &DbusControlService::startRequested, &controller,
                         &AppDelegate::startDictation);
        QObject::connect(control, &DbusControlService::stopRequested, &controller,
                         &AppDelegate::stopDictation);
        QObject::connect(control, &DbusControlService::cancelRequested, &controller,
                         &AppDelegate::cancelDictation);
        QObject::connect(control, &DbusControlService::toggleRequested, &controller,
                         &AppDelegate::toggleDictation);
        QObject::connect(
            &controller, &AppDelegate::stateChanged, control,
            [control](DictationState state) { control->setState(dictationStateName(state)); });
    }
    // On a desktop, where nobody else may start the service this computer is set up for.
    std::optional<LocalServiceStarter> localService;
    if (const auto address = application.serviceAddress();
        control && address && LocalServiceStarter::isLocal(*address)) {
        localService.emplace(
            *address, QCoreApplication::applicationDirPath() + QStringLiteral("/voxlin-server"),
            platform.paths.stateHome() + QStringLiteral("/Voxlin/voxlin-server.log"));
    }
    const auto launch = [&] {
        traceMark("launching");
        controller.applicationDidFinishLaunching();
        // The pill's view loads after the hotkeys are bound, a turn after the launch.
        if (pill) {
            platform.clock.post(&*pill, [&] { pill->bind(application.overlayModel()); });
        }
        if (exitAfterLaunch) {
            platform.clock.post(&controller, [] { QCoreApplication::quit(); });
        }
    };
    traceMark("program built");
    platform.clock.post(&controller, [&] {
        traceMark("event loop running");
        if (!localService) {
            launch();
            return;
        }
        // The first requests go to the service once it answers.
        QObject::connect(&*localService, &LocalServiceStarter::settled, &controller, launch,
                         Qt::SingleShotConnection);
        localService->start();
    });
    return app.exec();
}

// Hands the request to the copy that runs; the exit code of this start.
int askRunningCopy(const QString& method) {
    const QString error = DbusControlService::call(method);
    if (error.isEmpty()) {
        return 0;
    }
    qCCritical(logGeneral).noquote() << "Voxlin is already running but did not answer:" << error;
    return 1;
}

// Without a desktop the program can still pass a request to a copy that runs on one.
int withoutDesktop(int argc, char** argv, CommandLine& line, const QString& reason) {
    QCoreApplication app(argc, argv);
    if (line.helpRequested()) {
        line.showHelp();
    }
    if (QDBusConnection::sessionBus().interface() &&
        QDBusConnection::sessionBus().interface()->isServiceRegistered(
            DbusControlService::serviceName())) {
        return askRunningCopy(line.controlMethod());
    }
    qCCritical(logGeneral).noquote() << "Voxlin:" << reason;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    traceMark("main entered");
    CommandLine line;
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (!line.parse(arguments)) {
        qCCritical(logGeneral).noquote() << "Voxlin:" << line.errorText();
        return 1;
    }
    QString platformError;
    const DesktopSession::Kind desktop =
        line.simulated() ? DesktopSession::Kind::None
                         : DesktopSession::detect(QProcessEnvironment::systemEnvironment(),
                                                  line.platform(), &platformError);
    if (!platformError.isEmpty()) {
        qCCritical(logGeneral).noquote() << "Voxlin:" << platformError;
        return 1;
    }
    std::vector<char*> qtArguments = CommandLine::withoutPlatform(argc, argv);
    int qtArgc = int(qtArguments.size()) - 1;
    if (!line.simulated() && desktop == DesktopSession::Kind::None) {
        return withoutDesktop(
            qtArgc, qtArguments.data(), line,
            line.platform().isEmpty()
                ? QStringLiteral("no desktop to run on (neither WAYLAND_DISPLAY "
                                 "nor DISPLAY is set); start it with "
                                 "--simulated-desktop to try it without one.")
                : QStringLiteral("the %1 desktop is not there.").arg(line.platform()));
    }
    if (desktop != DesktopSession::Kind::None) {
        // The backend and Qt's windows must speak to the same display server.
        qputenv("QT_QPA_PLATFORM", DesktopSession::qtPlatform(desktop));
    }
    QApplication app(qtArgc, qtArguments.data());
    traceMark("application object made");
    QCoreApplication::setApplicationName(QStringLiteral("Voxlin"));
    if (line.helpRequested()) {
        line.showHelp();
    }
    // The views follow the desktop's wish for fewer animations while the program runs.
    ReduceMotion reduceMotion;
    Motion::setDesktopReduceMotion(reduceMotion.reduce());
    QObject::connect(&reduceMotion, &ReduceMotion::changed, &Motion::setDesktopReduceMotion);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QtClock clock;
    XdgPaths paths;
    InfoFileBundle bundle;
    // Our windows then carry the same id as the desktop entry, the autostart entry and the
    // exceptions list, whether or not the program is installed.
    if (!bundle.bundleIdentifier().isEmpty()) {
        QGuiApplication::setDesktopFileName(bundle.bundleIdentifier());
    }

    if (line.simulated()) {
        SimDesktop desktop;
        QtDesktopShell shell;
        return run(app,
                   Platform{clock, desktop.events, desktop.tap, desktop.keys, desktop.pasteboard,
                            desktop.accessibility, desktop.audio, desktop.workspace, desktop.sounds,
                            desktop.notifications, desktop.network, desktop.loginItem,
                            desktop.processes, bundle, paths},
                   shell, line.exitAfterLaunch(), false, false);
    }

    // One copy per session: a second start hands its request to the first and leaves.
    DbusControlService control;
    switch (control.claim(line.afterRestart())) {
        case DbusControlService::Claim::running:
            return askRunningCopy(line.controlMethod());
        case DbusControlService::Claim::unavailable:
            qCWarning(logGeneral).noquote()
                << "Voxlin: no session bus; a second start will not find this one.";
            break;
        case DbusControlService::Claim::owned:
            break;
    }

    if (desktop == DesktopSession::Kind::Wayland) {
        WaylandDesktop wayland(paths.configHome() + QStringLiteral("/Voxlin"));
        if (!wayland.isUsable()) {
            qCCritical(logGeneral).noquote() << "Voxlin:" << wayland.missing() + QLatin1Char('.');
            return 1;
        }
        LinuxServices services(
            clock, paths, bundle,
            [&wayland] { return wayland.isUsable() && wayland.seesKeyboard(); },
            wayland.keyboardAdvice());
        wayland.workspace().setActiveApplication(
            [&services] { return services.accessibility.activeApplication(); });
        QObject::connect(&services.wake, &LogindWakeWatcher::didWake, &wayland.workspace(),
                         &Workspace::didWake);
        // The portal's shortcut asks for what a key bound to the control object asks for.
        QObject::connect(&wayland.shortcuts(), &PortalGlobalShortcuts::pressed, &control,
                         &DbusControlService::startRequested);
        QObject::connect(&wayland.shortcuts(), &PortalGlobalShortcuts::released, &control,
                         &DbusControlService::stopRequested);
        // Where the compositor has no layer shell (GNOME) no pill is drawn: an ordinary window
        // would take the focus from the text.
        return run(
            app,
            Platform{clock, wayland.events(), wayland.tap(), wayland.keys(), wayland.pasteboard(),
                     services.accessibility, services.audio, wayland.workspace(), services.sounds,
                     services.notifications, services.network, services.loginItem,
                     services.processes, bundle, paths},
            wayland.shell(), line.exitAfterLaunch(), true,
            wayland.shell().drawsFrames(DesktopShell::FloatingRole::pill), nullptr, &control);
    }
    traceMark("single copy claimed");
    X11Desktop x11(clock);
    if (!x11.isUsable()) {
        qCCritical(logGeneral).noquote() << "Voxlin: could not reach the X server's input "
                                            "extensions (XInput 2.2 and XTEST are needed).";
        return 1;
    }
    traceMark("desktop connected");
    LinuxServices services(clock, paths, bundle, &X11Desktop::isTrusted);
    X11DesktopShell shell;
    QObject::connect(&services.wake, &LogindWakeWatcher::didWake, &x11.workspace(),
                     &Workspace::didWake);
    return run(app,
               Platform{clock, x11.events(), x11.tap(), x11.keys(), x11.pasteboard(),
                        services.accessibility, services.audio, x11.workspace(), services.sounds,
                        services.notifications, services.network, services.loginItem,
                        services.processes, bundle, paths},
               shell, line.exitAfterLaunch(), true, true, &x11.windowList(), &control);
}
