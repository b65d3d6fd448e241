#pragma once

#include <QString>
#include <QStringList>

// Word error rate: the word-level edit distance between a hypothesis and its reference,
// compared in lower case without punctuation.
class WordErrorRate {
public:
    /// The words of text, lower case, without punctuation.
    static QStringList words(const QString& text);
    /// Substitutions, insertions and deletions that turn hypothesis into reference.
    static int errors(const QString& reference, const QString& hypothesis);
    /// errors divided by the number of reference words.
    static double rate(const QString& reference, const QString& hypothesis);
};
