/*
 * Scans the tokens left to right. At each index it removes either a two-token "you know" or a
 * single filler token, and after a removal it stays on the same index. Each test looks only at
 * neighbouring words. The checks on an empty neighbour word cover the start and end of the list.
 * One tidy pass follows all removals.
 */
#include "FillerWords.h"

#include "NumberWords.h"
#include "TextTokens.h"

namespace {

using T = TextTokens;

bool isSound(const QString& w) {
    return T::oneOf(w, {u"um", u"umm", u"uh", u"uhh", u"uhm", u"er", u"erm", u"ah", u"hmm", u"hm",
                        u"mm", u"mmm"});
}

// A comma, a sentence end, or nothing at all on that side of index.
bool boundaryBefore(const QList<TextToken>& tokens, qsizetype index) {
    // A line break, a comma or a sentence-ending mark counts as a boundary, as does either end of
    // the list.
    return index == 0 || tokens.at(index - 1).isBreak() ||
           (tokens.at(index - 1).isMark() &&
            (tokens.at(index - 1).text == u"," || tokens.at(index - 1).endsSentence()));
}

bool boundaryAfter(const QList<TextToken>& tokens, qsizetype index) {
    return index >= tokens.size() || tokens.at(index).isBreak() ||
           (tokens.at(index).isMark() &&
            (tokens.at(index).text == u"," || tokens.at(index).endsSentence()));
}

bool isAmount(const QList<TextToken>& tokens, qsizetype index) {
    if (index >= tokens.size() || !tokens.at(index).isWord()) {
        return false;
    }
    const QString& text = tokens.at(index).text;
    const QString w = T::lowerWord(tokens, index);
    // "a" counts only before a quantity word ("a hundred", "a few"). Otherwise a leading digit, a
    // dollar sign or a number word starts an amount.
    if (w == u"a") {
        return T::oneOf(T::lowerWord(tokens, index + 1),
                        {u"hundred", u"thousand", u"million", u"dozen", u"couple", u"few"});
    }
    return text.front().isDigit() || text.front() == u'$' || NumberWords::isNumberWord(w);
}

// "you know" is a filler when commas or sentence ends frame it, or when it closes a sentence
// ("it was hard you know"); "do you know" and "if you know" ask something.
bool isYouKnow(const QList<TextToken>& tokens, qsizetype i) {
    if (!T::startsWith(tokens, i, u"you know")) {
        return false;
    }
    // "well, you know, it" is framed, so it goes. An unframed "you know" goes only when it closes
    // the sentence and the word before is none of the listed question or clause words: "it was
    // hard you know" loses it, "do you know" keeps it.
    if (boundaryBefore(tokens, i) && boundaryAfter(tokens, i + 2)) {
        return true;
    }
    const bool closes = i + 2 >= tokens.size() || tokens.at(i + 2).endsSentence();
    const QString before = T::lowerWord(tokens, i - 1);
    return closes && !before.isEmpty() &&
           !T::oneOf(before, {u"do",   u"did", u"does",    u"don't",  u"didn't", u"if",  u"what",
                              u"how",  u"as",  u"would",   u"will",   u"could",  u"can", u"let",
                              u"that", u"who", u"whether", u"should", u"might",  u"i",   u"we"});
}

bool isOpeningFiller(const QList<TextToken>& tokens, qsizetype i) {
    // Only at a sentence start, and only with a token after it. "So," and "Well," always go. "So
    // far" and "Well done" stay, while "So we left" loses its "So".
    if (!T::startsSentence(tokens, i) || i + 1 >= tokens.size()) {
        return false;
    }
    const QString w = T::lowerWord(tokens, i);
    const QString next = T::lowerWord(tokens, i + 1);
    if (tokens.at(i + 1).isMark() && tokens.at(i + 1).text == u",") {
        return w == u"so" || w == u"well";
    }
    if (next.isEmpty()) {
        return false;
    }
    if (w == u"so") {
        return !T::oneOf(next, {u"far", u"much", u"many", u"long", u"do", u"did", u"does", u"am",
                                u"is", u"are", u"was", u"were", u"can", u"will", u"have", u"has",
                                u"would", u"could", u"should"});
    }
    return w == u"well" && !T::oneOf(next, {u"done", u"played", u"known", u"being", u"said", u"put",
                                            u"worth", u"enough"});
}

bool isLikeFiller(const QList<TextToken>& tokens, qsizetype i) {
    if (T::lowerWord(tokens, i) != u"like") {
        return false;
    }
    const bool commaBefore = i > 0 && tokens.at(i - 1).isMark() && tokens.at(i - 1).text == u",";
    const bool commaAfter =
        i + 1 < tokens.size() && tokens.at(i + 1).isMark() && tokens.at(i + 1).text == u",";
    // ", like," framed by commas is always a filler.
    if (commaBefore && commaAfter) {
        return true;
    }
    // Before an amount ("it took like ten minutes"), unless "like" is the verb ("I'd like
    // two") or a comparison ("looks like two").
    const QString before = T::lowerWord(tokens, i - 1);
    return isAmount(tokens, i + 1) && !before.isEmpty() && !before.endsWith(u"'d") &&
           !T::oneOf(
               before,
               {u"i",         u"you",      u"we",      u"they",  u"he",      u"she",     u"would",
                u"do",        u"does",     u"did",     u"don't", u"doesn't", u"didn't",  u"not",
                u"really",    u"also",     u"look",    u"looks", u"looked",  u"looking", u"seem",
                u"seems",     u"feel",     u"feels",   u"felt",  u"sound",   u"sounds",  u"sounded",
                u"something", u"anything", u"nothing", u"more",  u"just",    u"much",    u"people",
                u"who",       u"that"});
}

bool isStutter(const QList<TextToken>& tokens, qsizetype i) {
    const QString w = T::lowerWord(tokens, i);
    // "had had" and "that that" are grammar; "five five five" is a number.
    return !w.isEmpty() && w == T::lowerWord(tokens, i + 1) && !NumberWords::isNumberWord(w) &&
           !T::oneOf(w, {u"that", u"had", u"is", u"oh"});
}

}  // namespace

void FillerWords::apply(QList<TextToken>& tokens) {
    qsizetype i = 0;
    while (i < tokens.size()) {
        const QString w = T::lowerWord(tokens, i);
        // "you know" is tested first because its two tokens are removed together.
        if (isYouKnow(tokens, i)) {
            tokens.remove(i, 2);
        } else if (isSound(w) || isOpeningFiller(tokens, i) || isLikeFiller(tokens, i) ||
                   isStutter(tokens, i)) {
            // i stays put, so the token that moved into i is tested too: "the the the" ends as one
            // "the".
            tokens.removeAt(i);
        } else {
            ++i;
        }
    }
    TextTokens::tidy(tokens);
}
