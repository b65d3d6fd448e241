#pragma once

#include <QString>

// The two ways the service rewrites text.
struct TextCleaner {
    enum class Mode { cleanup, prompt };
    /// "cleanup" or "prompt".
    static QString wireName(Mode mode) {
        return mode == Mode::prompt ? QStringLiteral("prompt") : QStringLiteral("cleanup");
    }
};
