#pragma once

#include <QLoggingCategory>

// Log categories; lines go to standard error, where the journal collects them. Never log a
// token, a password or dictated text.
Q_DECLARE_LOGGING_CATEGORY(logGeneral)
Q_DECLARE_LOGGING_CATEGORY(logKeys)
Q_DECLARE_LOGGING_CATEGORY(logCaret)
