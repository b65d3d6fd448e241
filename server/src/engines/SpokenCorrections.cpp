#include "SpokenCorrections.h"

#include "TextTokens.h"

namespace {

struct Cue {
    QStringView phrase;
    // A weak cue is also an ordinary word: it corrects only when Y shares a word with X.
    bool weak;
};

constexpr Cue kCues[] = {
    {u"no wait", false}, {u"or rather", false}, {u"i mean", false},
    {u"sorry", true},    {u"actually", true},
};

// Words after which "sorry", "actually" and "I mean" are ordinary speech ("I am sorry",
// "what I mean").
bool ordinaryAfter(const QString& word) {
    return TextTokens::oneOf(word, {u"am",   u"i'm", u"so",   u"very", u"really", u"be",   u"feel",
                                    u"felt", u"was", u"were", u"is",   u"are",    u"what", u"that",
                                    u"if",   u"you", u"we",   u"they", u"he",     u"she"}) ||
           word.endsWith(u"'re");
}

qsizetype sentenceStart(const QList<TextToken>& tokens, qsizetype index) {
    while (index > 0 && !tokens.at(index - 1).endsSentence()) {
        --index;
    }
    return index;
}

// Indices of the word tokens in [from, to).
QList<qsizetype> wordsIn(const QList<TextToken>& tokens, qsizetype from, qsizetype to) {
    QList<qsizetype> words;
    for (qsizetype i = from; i < to; ++i) {
        if (tokens.at(i).isWord()) {
            words.append(i);
        }
    }
    return words;
}

qsizetype lastIndexOf(const QList<TextToken>& tokens, const QList<qsizetype>& in,
                      const QString& word) {
    for (qsizetype k = in.size() - 1; k >= 0; --k) {
        if (TextTokens::lowerWord(tokens, in.at(k)) == word) {
            return k;
        }
    }
    return -1;
}

bool dropScratched(QList<TextToken>& tokens, qsizetype& i) {
    if (!TextTokens::startsWith(tokens, i, u"scratch that") &&
        !TextTokens::startsWith(tokens, i, u"delete that")) {
        return false;
    }
    qsizetype from = sentenceStart(tokens, i);
    if (wordsIn(tokens, from, i).isEmpty() && from > 0) {
        // The cue opens a sentence: the sentence before it goes.
        from = sentenceStart(tokens, from - 1);
    }
    qsizetype end = i + 2;
    if (end < tokens.size() && tokens.at(end).isMark()) {
        ++end;
    }
    tokens.remove(from, end - from);
    i = from;
    return true;
}

bool replaceTail(QList<TextToken>& tokens, qsizetype& i) {
    const Cue* cue = nullptr;
    for (const Cue& candidate : kCues) {
        if (TextTokens::startsWith(tokens, i, candidate.phrase)) {
            cue = &candidate;
            break;
        }
    }
    if (cue == nullptr) {
        return false;
    }
    const qsizetype start = sentenceStart(tokens, i);
    qsizetype end = TextTokens::sentenceEnd(tokens, i);
    if (end > 0 && tokens.at(end - 1).endsSentence()) {
        --end;
    }
    const qsizetype yStart = i + cue->phrase.count(u' ') + 1;
    const QList<qsizetype> x = wordsIn(tokens, start, i);
    const QList<qsizetype> y = wordsIn(tokens, yStart, end);
    if (x.isEmpty() || y.isEmpty() ||
        (cue->phrase != u"no wait" && cue->phrase != u"or rather" &&
         ordinaryAfter(TextTokens::lowerWord(tokens, x.last())))) {
        return false;
    }

    // Where X is cut (an index into x) and where Y starts (an index into y).
    qsizetype cut = -1;
    qsizetype from = 0;
    const QString first = TextTokens::lowerWord(tokens, y.first());
    const QString last = TextTokens::lowerWord(tokens, y.last());
    if (const qsizetype at = lastIndexOf(tokens, x, first); at >= 0) {
        cut = at;  // "meet at three no wait at four"
    } else if (const qsizetype at = lastIndexOf(tokens, x, last); at >= 0) {
        cut = qMax<qsizetype>(at - (y.size() - 1), 0);  // "three chairs sorry four chairs"
    } else {
        for (qsizetype k = 1; k + 1 < y.size() && cut < 0; ++k) {
            const qsizetype at = lastIndexOf(tokens, x, TextTokens::lowerWord(tokens, y.at(k)));
            if (at >= 0) {
                cut = at;  // "paint it green no wait make it yellow"
                from = k;
            }
        }
    }
    if (cut < 0) {
        if (cue->weak) {
            return false;
        }
        cut = qMax<qsizetype>(x.size() - y.size(), 0);  // "bring wine no wait beer"
    }

    QList<TextToken> kept = tokens.mid(start, x.at(cut) - start);
    kept += tokens.mid(y.at(from), end - y.at(from));
    tokens.remove(start, end - start);
    for (qsizetype k = 0; k < kept.size(); ++k) {
        tokens.insert(start + k, kept.at(k));
    }
    i = start;
    return true;
}

}  // namespace

void SpokenCorrections::apply(QList<TextToken>& tokens) {
    qsizetype i = 0;
    while (i < tokens.size()) {
        if (dropScratched(tokens, i) || replaceTail(tokens, i)) {
            continue;
        }
        ++i;
    }
    TextTokens::tidy(tokens);
}
