/*
 * Computes the word-level edit distance between a reference and a hypothesis and divides it by the
 * number of reference words.
 */
#include "WordErrorRate.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

QStringList WordErrorRate::words(const QString& text) {
    // Splits on runs of characters other than word characters and apostrophes, so "Don't stop!"
    // gives ["don't", "stop"].
    static const QRegularExpression separators(QStringLiteral("[^\\w']+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

int WordErrorRate::errors(const QString& reference, const QString& hypothesis) {
    const QStringList ref = words(reference);
    const QStringList hyp = words(hypothesis);
    // Keeps a single row, where row[j] is the distance between the first i reference words and the
    // first j hypothesis words. diagonal holds the previous row's value at j - 1. For the
    // reference "a b" and the hypothesis "a c" the answer is 1.
    std::vector<int> row(hyp.size() + 1);
    for (qsizetype j = 0; j <= hyp.size(); ++j) {
        row[j] = int(j);
    }
    for (qsizetype i = 1; i <= ref.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= hyp.size(); ++j) {
            const int above = row[j];
            row[j] = std::min(
                {above + 1, row[j - 1] + 1, diagonal + (ref.at(i - 1) == hyp.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[hyp.size()];
}

double WordErrorRate::rate(const QString& reference, const QString& hypothesis) {
    const qsizetype count = words(reference).size();
    // An empty reference gives 0 even when the hypothesis has words.
    return count == 0 ? 0 : double(errors(reference, hypothesis)) / count;
}
