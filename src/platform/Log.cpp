#include "Log.h"

#include <time.h>

Q_LOGGING_CATEGORY(logGeneral, "voxlin")
Q_LOGGING_CATEGORY(logKeys, "voxlin.keys")
Q_LOGGING_CATEGORY(logCaret, "voxlin.caret")
// Info and up only: debug lines of this category come out only when asked for.
Q_LOGGING_CATEGORY(logTrace, "voxlin.trace", QtInfoMsg)

void traceMark(const char* moment, const QString& detail) {
    if (!logTrace().isDebugEnabled()) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const QString what = detail.isEmpty() ? QLatin1String(moment)
                                          : QLatin1String(moment) + QLatin1Char(' ') + detail;
    qCDebug(logTrace).noquote() << what << "at"
                                << qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
