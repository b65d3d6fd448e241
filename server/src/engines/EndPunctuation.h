#pragma once

#include <QList>

#include "TextToken.h"

// Ends every sentence: "?" after a question's opening words, "." otherwise; adds the commas
// of greetings ("Hi Sarah, thanks"), of a closing "sorry" or "thanks", and of dates
// ("Monday, the 14th").
class EndPunctuation {
public:
    /// Punctuates the sentences of tokens; with lineEnds false, a sentence cut by a line
    /// break (a typed list, a letter's heading) keeps its end as it is.
    static void apply(QList<TextToken>& tokens, bool lineEnds);
};
