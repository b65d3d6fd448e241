#include <QCommandLineParser>
#include <QCoreApplication>

#include "app/Application.h"
#include "app/HeadlessOverlayWindow.h"
#include "core/AppDelegate.h"
#include "platform/QtClock.h"
#include "platform/linux/InfoFileBundle.h"
#include "platform/linux/XdgPaths.h"
#include "platform/sim/SimDesktop.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Voxlin"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption exitAfterLaunch(QStringLiteral("exit-after-launch"),
                                             QStringLiteral("Start up, then quit (a smoke test)."));
    parser.addOption(exitAfterLaunch);
    parser.process(app);

    // Keyboard, clipboard and the other desktop services are simulated until the desktop
    // backends are wired in; time, paths, the network and the information file are real.
    SimDesktop desktop;
    QtClock clock;
    XdgPaths paths;
    InfoFileBundle bundle;
    Platform platform{clock,
                      desktop.events,
                      desktop.tap,
                      desktop.keys,
                      desktop.pasteboard,
                      desktop.accessibility,
                      desktop.audio,
                      desktop.workspace,
                      desktop.sounds,
                      desktop.notifications,
                      desktop.network,
                      desktop.loginItem,
                      desktop.processes,
                      bundle,
                      paths};

    UserDefaults defaults(paths.configHome() + QStringLiteral("/Voxlin"));
    Settings settings(defaults);
    HeadlessOverlayWindow overlayWindow;
    Application application(platform, settings, overlayWindow);
    AppDelegate& controller = application.controller();
    clock.post(&controller, [&] {
        controller.applicationDidFinishLaunching();
        if (parser.isSet(exitAfterLaunch)) {
            clock.post(&controller, [] { QCoreApplication::quit(); });
        }
    });
    return app.exec();
}
