#include "WordCasing.h"

#include "TextTokens.h"

namespace {

using T = TextTokens;

QString capitalised(const QString& word) {
    return word.isEmpty() ? word : word.front().toUpper() + word.mid(1);
}

bool isCalendarWord(const QString& w) {
    return T::oneOf(w, {u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday",
                        u"sunday", u"january", u"february", u"april", u"june", u"july", u"august",
                        u"september", u"october", u"november", u"december"});
}

// "may" and "march" are months only next to a date or after "in", "of", "since", ...
bool isAmbiguousMonth(const QList<TextToken>& tokens, qsizetype i) {
    const QString w = T::lowerWord(tokens, i);
    if (w != u"may" && w != u"march") {
        return false;
    }
    const QString before = T::lowerWord(tokens, i - 1);
    const QString after = T::lowerWord(tokens, i + 1);
    return (!before.isEmpty() && before.front().isDigit()) ||
           (!after.isEmpty() && after.front().isDigit()) ||
           T::oneOf(before, {u"in", u"of", u"since", u"until", u"early", u"late", u"mid", u"next",
                             u"last"});
}

// The word at i opens a sentence: nothing but opening marks since the last sentence end,
// which is no abbreviation's dot ("e.g.", "Mr.").
bool opensSentence(const QList<TextToken>& tokens, qsizetype i) {
    qsizetype k = i;
    while (k > 0 && tokens.at(k - 1).isMark() && !tokens.at(k - 1).endsSentence() &&
           tokens.at(k - 1).spaceBefore) {
        --k;
    }
    if (k == 0 || tokens.at(k - 1).isBreak()) {
        return true;
    }
    if (!tokens.at(k - 1).endsSentence()) {
        return false;
    }
    return tokens.at(k - 1).text != u"." ||
           !T::oneOf(T::lowerWord(tokens, k - 2),
                     {u"e.g", u"i.e", u"etc", u"mr", u"mrs", u"ms", u"dr", u"vs", u"st"});
}

QString cased(const QList<TextToken>& tokens, qsizetype i, const ProperNouns& nouns) {
    const QString& text = tokens.at(i).text;
    const QString lower = T::lowerWord(tokens, i);
    if (text != text.toLower()) {
        return text;  // already cased by whoever wrote it
    }
    if (lower == u"i" || lower.startsWith(u"i'")) {
        return u'I' + text.mid(1);
    }
    if (isCalendarWord(lower) || isAmbiguousMonth(tokens, i)) {
        return capitalised(text);
    }
    const qsizetype apostrophe = lower.indexOf(u'\'');
    const QString base = apostrophe > 0 ? lower.left(apostrophe) : lower;
    if (const QString spelling = nouns.spelling(base); !spelling.isEmpty()) {
        return spelling + text.mid(base.size());
    }
    // Addresses and numbers keep their form even at a sentence start.
    if (opensSentence(tokens, i) && text.front().isLetter() && !text.contains(u'@') &&
        !text.contains(u'.')) {
        return capitalised(text);
    }
    return text;
}

}  // namespace

void WordCasing::apply(QList<TextToken>& tokens, const ProperNouns& nouns) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).isWord()) {
            tokens[i].text = cased(tokens, i, nouns);
        }
    }
}
