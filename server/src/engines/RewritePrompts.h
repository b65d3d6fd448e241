#pragma once

#include <QString>

// The instructions a chat model gets for each way of rewriting.
class RewritePrompts {
public:
    /// The system prompt for mode ("cleanup" or "prompt") and source ("dictation" or
    /// "selection"); empty for an unknown mode.
    static QString system(const QString& mode, const QString& source);
};
