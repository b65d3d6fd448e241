#pragma once

#include "platform/ProcessLauncher.h"

// Starting other programs with QProcess; ending this one through the event loop.
class QtProcessLauncher : public ProcessLauncher {
public:
    /// Runs a program to its end, blocking; its exit code, or -1 when it could not start or
    /// crashed.
    int run(const QString& program, const QStringList& arguments) override;
    /// Starts a program that outlives this one; false when it could not start.
    bool startDetached(const QString& program, const QStringList& arguments) override;
    /// Leaves the event loop with the exit code, so that main() returns it.
    void terminate(int exitCode) override;
};
