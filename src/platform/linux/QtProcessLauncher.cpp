/*
 * Runs other programs through QProcess, either blocking until they end or detached so they outlive
 * this one, and ends this program by asking the Qt event loop to exit.
 */
#include "QtProcessLauncher.h"

#include <QCoreApplication>
#include <QProcess>

int QtProcessLauncher::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // The child's output goes straight to this process's own stdout and stderr.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1) ||
        process.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process.exitCode();
}

bool QtProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

void QtProcessLauncher::terminate(int exitCode) {
    QCoreApplication::exit(exitCode);
}
