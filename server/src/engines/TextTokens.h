#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

#include "TextToken.h"

// Splits text into tokens and joins them back, and the small helpers every clean-up rule
// shares.
class TextTokens {
public:
    /// The tokens of text; runs of white space vanish except line breaks.
    static QList<TextToken> split(const QString& text);
    /// The text of tokens: one space between words, marks attached to the word before.
    static QString join(const QList<TextToken>& tokens);
    /// Removes what removals leave behind: marks opening a sentence, a comma before another
    /// mark, doubled marks.
    static void tidy(QList<TextToken>& tokens);

    /// The index just after the sentence that contains from: its end mark or line break, or
    /// the token count.
    static qsizetype sentenceEnd(const QList<TextToken>& tokens, qsizetype from);
    /// True when index is the first token of a sentence.
    static bool startsSentence(const QList<TextToken>& tokens, qsizetype index);
    /// Replaces the tokens from from up to to with one word.
    static void replace(QList<TextToken>& tokens, qsizetype from, qsizetype to,
                        const QString& text);
    /// The lower-case text of the word at index, empty for marks, breaks and indices outside.
    static QString lowerWord(const QList<TextToken>& tokens, qsizetype index);
    /// True when the tokens from index on are the words of phrase (lower case, one space).
    static bool startsWith(const QList<TextToken>& tokens, qsizetype index, QStringView phrase);
    /// True when word is one of words.
    static bool oneOf(QStringView word, std::initializer_list<QStringView> words) {
        for (const QStringView w : words) {
            if (w == word) {
                return true;
            }
        }
        return false;
    }
};
