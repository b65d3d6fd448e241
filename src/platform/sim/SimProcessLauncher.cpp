/*
 * Every launch is recorded, even a refused one; on refusal run returns -1, and otherwise it
 * returns the configured exitCode.
 */
#include "SimProcessLauncher.h"

int SimProcessLauncher::run(const QString& program, const QStringList& arguments) {
    launches.append(Launch{program, arguments, false});
    return refuseStart ? -1 : exitCode;
}

bool SimProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
    launches.append(Launch{program, arguments, true});
    return !refuseStart;
}
