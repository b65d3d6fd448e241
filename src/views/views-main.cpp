/*
 * Parses the command line and installs a message handler that counts warnings from the app's own
 * QML views. It then shows either the component gallery or OfflineViews in the chosen state.
 * Optional timers turn the run into a screenshot or a smoke test. The exit code is 1 when a view
 * fails to load, the screenshot fails to save, or a smoke run logged any view warning.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>

#include "platform/linux/ReduceMotion.h"
#include "views/ComponentGallery.h"
#include "views/OfflineViews.h"
#include "window/QmlTypes.h"
#include "window/models/Motion.h"

namespace {

// Warnings of the views (binding errors and the like), counted for the smoke test.
std::atomic<int> viewWarnings = 0;
// This is the handler that was in place before; every message is still passed on to it, so the
// output is unchanged.
QtMessageHandler defaultHandler = nullptr;

void countViewWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QLatin1String views("qrc:/voxlin/");
    // A message belongs to the views when its text or its source file names a resource under
    // qrc:/voxlin/.
    const bool fromViews = text.contains(views) || QLatin1String(context.file).startsWith(views);
    // Warning, critical and fatal messages count. QtInfoMsg is excluded by hand because its enum
    // value lies above QtWarningMsg.
    if (type >= QtWarningMsg && type != QtInfoMsg && fromViews) {
        ++viewWarnings;
    }
    defaultHandler(type, context, text);
}

}  // namespace

// The main window's views without a microphone, network or X input: over the simulated
// desktop and an offline service, in the state the options ask for.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Voxlin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Voxlin's views, offline."));
    parser.addHelpOption();
    const QCommandLineOption gallery(QStringLiteral("gallery"),
                                     QStringLiteral("Show every shared component instead."));
    const QCommandLineOption gate(QStringLiteral("gate"),
                                  QStringLiteral("loading, signed-out or signed-in (default)."),
                                  QStringLiteral("state"), QStringLiteral("signed-in"));
    const QCommandLineOption section(QStringLiteral("section"),
                                     QStringLiteral("home (default), dictation, vocabulary, "
                                                    "writing, exceptions or account."),
                                     QStringLiteral("section"), QStringLiteral("home"));
    const QCommandLineOption pending(QStringLiteral("pending"),
                                     QStringLiteral("Saved recordings waiting."),
                                     QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption accountError(QStringLiteral("account-error"),
                                          QStringLiteral("The account fails to load."));
    const QCommandLineOption guide(
        QStringLiteral("guide"),
        QStringLiteral("Show the access guide at drag, missed, confirm, cleared or ready."),
        QStringLiteral("step"));
    const QCommandLineOption reduceMotion(QStringLiteral("reduce-motion"),
                                          QStringLiteral("Animate as with reduced motion."));
    const QCommandLineOption exitAfterLaunch(
        QStringLiteral("exit-after-launch"),
        QStringLiteral("Load the views, then quit (a smoke test)."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window to the file after a second, then quit."),
        QStringLiteral("file"));
    parser.addOptions({gallery, gate, section, pending, accountError, guide, reduceMotion,
                       exitAfterLaunch, screenshot});
    parser.process(app);
    // Installed after process(), so messages from option parsing are not counted.
    defaultHandler = qInstallMessageHandler(countViewWarnings);

    ReduceMotion desktopMotion;
    // Either the option or the desktop's own setting turns reduced motion on.
    Motion::setDesktopReduceMotion(parser.isSet(reduceMotion) || desktopMotion.reduce());
    // Registered before either view below is created.
    registerQmlTypes();

    std::unique_ptr<ComponentGallery> components;
    std::unique_ptr<OfflineViews> views;
    if (parser.isSet(gallery)) {
        components = std::make_unique<ComponentGallery>();
        if (!components->show()) {
            return 1;
        }
    } else {
        OfflineViews::Options options;
        const QString state = parser.value(gate);
        // Any value other than "loading" or "signed-out", including a misspelt one, falls back to
        // signed-in.
        options.gate = state == QStringLiteral("loading") ? OfflineViews::Options::Gate::loading
                       : state == QStringLiteral("signed-out")
                           ? OfflineViews::Options::Gate::signedOut
                           : OfflineViews::Options::Gate::signedIn;
        options.section = parser.value(section);
        // A count that is not a number reads as 0 through toInt.
        options.pending = parser.value(pending).toInt();
        options.accountError = parser.isSet(accountError);
        if (parser.isSet(guide)) {
            const QStringList steps{"drag", "missed", "confirm", "cleared", "ready"};
            // The name's position in this list becomes the GuideModel::Step, so "confirm" gives 2.
            // An unknown name prints the help and exits with status 1.
            const qsizetype step = steps.indexOf(parser.value(guide));
            if (step < 0) {
                parser.showHelp(1);
            }
            options.guide = GuideModel::Step(step);
        }
        views = std::make_unique<OfflineViews>(options);
        if (!views->show()) {
            return 1;
        }
    }
    if (parser.isSet(screenshot)) {
        // Whichever of the two objects exists supplies the window.
        QQuickWindow* window = components ? components->window() : views->window();
        // The lambda captures main's locals by reference; they outlive the timer because exec runs
        // inside this function. The exit code reports whether the picture was saved.
        QTimer::singleShot(1000, &app, [&] {
            app.exit(window->grabWindow().save(parser.value(screenshot)) ? 0 : 1);
        });
    }
    if (parser.isSet(exitAfterLaunch)) {
        // Let the first frames and deferred calls run, then report any view warning.
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
        const int status = app.exec();
        // A clean exit still fails the smoke test when any view warning was counted.
        return status != 0 || viewWarnings > 0 ? 1 : 0;
    }
    return app.exec();
}
