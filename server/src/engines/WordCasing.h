#pragma once

#include <QList>

#include "ProperNouns.h"
#include "TextToken.h"

// Capitalises sentence starts, "I", weekdays, months and proper nouns. Words that already
// hold a capital are left as they are.
class WordCasing {
public:
    /// Capitalises the words of tokens that need it.
    static void apply(QList<TextToken>& tokens, const ProperNouns& nouns);
};
