#pragma once

#include <QList>

#include "TextToken.h"

// Removes what carries no meaning in writing: "um", "uh", "you know", an opening "so" or
// "well", "like" used as a filler, and stutters ("the the").
class FillerWords {
public:
    /// Removes every filler in tokens.
    static void apply(QList<TextToken>& tokens);
};
