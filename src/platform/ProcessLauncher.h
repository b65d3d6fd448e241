#pragma once

#include <QString>
#include <QStringList>

// Starting other programs.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    /// Runs a program to its end; the exit code, or -1 when it could not start.
    virtual int run(const QString& program, const QStringList& arguments) = 0;
    /// Starts a program that outlives this one; false when it could not start.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    /// Ends this process with the given exit code.
    virtual void terminate(int exitCode) = 0;
};
