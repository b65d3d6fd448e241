/*
 * Starts the server process: it parses the command line into a ServerConfig, opens the log, builds
 * the engines, then starts the Server and runs the Qt event loop until a termination signal stops
 * it. Exit codes: 0 for help or a clean stop, 2 for a bad configuration or engines that cannot be
 * made, 1 when the server cannot start or requests were still unanswered at the end.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "ConfigLoader.h"
#include "Server.h"
#include "ServerLog.h"
#include "SignalWatcher.h"
#include "SystemWallClock.h"
#include "api/EngineSetup.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("voxlin-server"));

    ServerConfig config;
    QString message;
    switch (ConfigLoader::load(QCoreApplication::arguments(), config, message)) {
        case ConfigLoader::Outcome::help:
            std::fputs(qPrintable(message), stdout);
            return 0;
        case ConfigLoader::Outcome::invalid:
            std::fprintf(stderr, "voxlin-server: %s\n", qPrintable(message));
            return 2;
        case ConfigLoader::Outcome::run:
            break;
    }

    // An empty setting means a file in the data directory; "-" means ServerLog gets an empty path.
    QString logPath = config.logFile;
    if (logPath.isEmpty()) {
        logPath = config.dataDir + QStringLiteral("/voxlin-server.log");
    } else if (logPath == QLatin1String("-")) {
        logPath.clear();
    }
    if (!logPath.isEmpty()) {
        QDir().mkpath(QFileInfo(logPath).absolutePath());
    }
    ServerLog log(logPath);
    // A log file that cannot be opened is not fatal: the server goes on.
    if (!logPath.isEmpty() && !log.fileOpen()) {
        log.write(QStringLiteral("The log file %1 cannot be written; logging to standard error "
                                 "only.")
                      .arg(logPath));
    }

    Engines engines;
    QString engineMessage;
    if (!EngineSetup::create(config, engines, engineMessage)) {
        log.write(QStringLiteral("voxlin-server: %1").arg(engineMessage));
        return 2;
    }

    SystemWallClock clock;
    Server server(config, engines, clock, log);
    if (!server.start(message)) {
        log.write(QStringLiteral("voxlin-server: %1").arg(message));
        return 1;
    }
    SignalWatcher watcher;
    // The loop quits only once the server reports it has stopped, so inFlight below is read after
    // the stop.
    QObject::connect(&watcher, &SignalWatcher::terminate, &server, &Server::stop);
    QObject::connect(&server, &Server::stopped, &app, &QCoreApplication::quit);
    app.exec();
    if (server.inFlight() > 0) {
        // The grace time ran out: engines still at work are not waited for.
        log.write(QStringLiteral("Stopped with %1 requests unanswered.").arg(server.inFlight()));
        // _Exit ends the process without running destructors or atexit handlers.
        std::_Exit(1);
    }
    log.write(QStringLiteral("Stopped."));
    return 0;
}
