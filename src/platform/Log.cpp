#include "Log.h"

Q_LOGGING_CATEGORY(logGeneral, "voxlin")
Q_LOGGING_CATEGORY(logKeys, "voxlin.keys")
Q_LOGGING_CATEGORY(logCaret, "voxlin.caret")
