#pragma once

#include <QString>

// Turns cleaned text into a request for an AI without a language model: a question or an
// instruction stays as it is, anything else is introduced as something to help with. It
// never drops or invents a content word.
class PromptFramer {
public:
    /// The prompt for cleaned text; empty text stays empty.
    static QString frame(const QString& cleaned);
};
