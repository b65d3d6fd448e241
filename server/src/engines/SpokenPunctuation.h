#pragma once

#include <QList>

#include "TextToken.h"

// Turns spoken punctuation and layout ("comma", "full stop", "new paragraph") into marks and
// line breaks.
class SpokenPunctuation {
public:
    /// Replaces every spoken mark in tokens.
    static void apply(QList<TextToken>& tokens);
};
