#pragma once

#include <QList>

#include "TextToken.h"

// Writes spoken numbers the way people write them: "ten minutes" as "10 minutes" (one to nine
// stay words), "three thirty" as "3:30", "five dollars" as "$5", "ten percent" as "10%",
// phone numbers as "555-2349", dates as "the 14th of March".
class SpokenNumbers {
public:
    /// Rewrites every number in tokens.
    static void apply(QList<TextToken>& tokens);
};
