#pragma once

#include <QByteArray>

// What a request carries besides the arguments of an engine call. Only the scripted engines
// read it; the others ignore it.
struct EngineContext {
    /// The request header that carries a scripted answer.
    static constexpr const char* scriptedAnswerHeader = "X-Voxlin-Scripted-Answer";

    /// The answer a test scripted for this one request, empty when the request has none.
    QByteArray scriptedAnswer;
};
