/*
 * Holds a public log of launches with their arguments and whether they were detached, along with a
 * scripted exit code, a refusal switch and the code last passed to terminate.
 */
#pragma once

#include <QList>

#include "platform/ProcessLauncher.h"

// Records programs run instead of running them.
class SimProcessLauncher : public ProcessLauncher {
public:
    int run(const QString& program, const QStringList& arguments) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
    void terminate(int exitCode) override { terminatedWith = exitCode; }

    struct Launch {
        QString program;
        QStringList arguments;
        // True when the launch came from startDetached, false when it came from run.
        bool detached;
    };
    QList<Launch> launches;
    int exitCode = 0;
    bool refuseStart = false;
    int terminatedWith = -1;  // -1 until terminate is called
};
