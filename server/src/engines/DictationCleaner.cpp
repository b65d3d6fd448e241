/*
 * Runs a token list through the cleaning passes in a fixed order and joins the tokens back into a
 * string. The spoken-word passes run only for dictated text; tidying, casing and end punctuation
 * run for all text.
 */
#include "DictationCleaner.h"

#include "EndPunctuation.h"
#include "FillerWords.h"
#include "SpokenAddresses.h"
#include "SpokenCorrections.h"
#include "SpokenNumbers.h"
#include "SpokenPunctuation.h"
#include "TextTokens.h"
#include "WordCasing.h"

DictationCleaner::DictationCleaner(const ProperNouns& nouns) : m_nouns(nouns) {}

QString DictationCleaner::clean(const QString& text, bool dictated) const {
    QList<TextToken> tokens = TextTokens::split(text);
    if (dictated) {
        SpokenPunctuation::apply(tokens);
        SpokenCorrections::apply(tokens);
        FillerWords::apply(tokens);
        SpokenAddresses::apply(tokens);
        SpokenNumbers::apply(tokens);
    }
    TextTokens::tidy(tokens);
    // Casing runs before end punctuation, which reads capital letters to find greeting names and
    // question subjects.
    WordCasing::apply(tokens, m_nouns);
    EndPunctuation::apply(tokens, dictated);
    return TextTokens::join(tokens);
}
