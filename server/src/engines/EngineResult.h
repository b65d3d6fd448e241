#pragma once

#include <QString>
#include <optional>

// An engine's answer: the text, or a failure with an HTTP status and a message written for
// the user (it reaches the application's pill verbatim).
struct EngineResult {
    std::optional<QString> text;
    int status = 0;
    QString error;

    static EngineResult ok(QString value) { return {std::move(value), 200, {}}; }
    static EngineResult failure(int status, QString message) {
        return {std::nullopt, status, std::move(message)};
    }
};
