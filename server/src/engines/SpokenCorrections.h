#pragma once

#include <QList>

#include "TextToken.h"

// Applies the speaker's own corrections: "scratch that" drops the sentence before it, and
// "X no wait Y" (or "sorry", "or rather", "actually", "I mean") lets Y replace the tail of X.
class SpokenCorrections {
public:
    /// Applies every correction in tokens, left to right.
    static void apply(QList<TextToken>& tokens);
};
