#pragma once

#include <QLoggingCategory>
#include <QString>

// Log categories; lines go to standard error, where the journal collects them. Never log a
// token, a password or dictated text.
Q_DECLARE_LOGGING_CATEGORY(logGeneral)
Q_DECLARE_LOGGING_CATEGORY(logKeys)
Q_DECLARE_LOGGING_CATEGORY(logCaret)
Q_DECLARE_LOGGING_CATEGORY(logTrace)

/// Marks a moment of the start-up or of a dictation on voxlin.trace, which is off unless the
/// logging rules turn it on (the whole-process benchmark does). The moment is stamped with the
/// machine's monotonic clock in microseconds, so another process can line it up with its own.
void traceMark(const char* moment, const QString& detail = {});
