/*
 * Walks the tokens one sentence at a time, as TextTokens::sentenceEnd delimits them. For each
 * sentence that holds a word, it adds a greeting comma, then commas inside the sentence, then the
 * closing mark. The helpers take end by reference and raise it on each insert, so the sentence
 * bounds stay right while the list grows. The closing mark is "?" when the words after any
 * greeting open a question, and "." otherwise.
 */
#include "EndPunctuation.h"

#include "TextTokens.h"

namespace {

using T = TextTokens;

bool isAuxiliary(const QString& w) {
    return T::oneOf(
        w, {u"can",      u"could",  u"would",    u"will",      u"should",  u"shall",  u"do",
            u"does",     u"did",    u"is",       u"are",       u"am",      u"was",    u"were",
            u"have",     u"has",    u"had",      u"may",       u"might",   u"must",   u"isn't",
            u"aren't",   u"wasn't", u"weren't",  u"don't",     u"doesn't", u"didn't", u"won't",
            u"wouldn't", u"can't",  u"couldn't", u"shouldn't", u"haven't", u"hasn't"});
}

// Any capitalised word counts as a subject, so "Can Sarah come" reads as a question once casing
// has run.
bool isSubject(const QList<TextToken>& tokens, qsizetype i) {
    const QString w = T::lowerWord(tokens, i);
    return T::oneOf(w, {u"i",        u"you",       u"we",     u"they",    u"he",      u"she",
                        u"it",       u"there",     u"this",   u"that",    u"these",   u"those",
                        u"the",      u"my",        u"your",   u"our",     u"his",     u"her",
                        u"their",    u"its",       u"anyone", u"anybody", u"someone", u"somebody",
                        u"everyone", u"everybody", u"any",    u"all",     u"some"}) ||
           (!w.isEmpty() && tokens.at(i).text.front().isUpper());
}

// "Can we…", "Do you…", "What…", "When are…" open questions; "Have a nice day" and "When
// you can, call me" do not.
bool isQuestion(const QList<TextToken>& tokens, qsizetype first) {
    // "When" and "where" need an auxiliary right after them: "When are you free" is a question,
    // "When you can" is not. Other openers need an auxiliary followed by a subject.
    const QString w = T::lowerWord(tokens, first);
    if (T::oneOf(w, {u"what", u"why", u"how", u"who", u"which", u"whose", u"whom"})) {
        return true;
    }
    if (w == u"when" || w == u"where") {
        return isAuxiliary(T::lowerWord(tokens, first + 1));
    }
    return isAuxiliary(w) && isSubject(tokens, first + 1);
}

bool isAddressee(const QString& w) {
    return T::oneOf(w, {u"everyone", u"everybody", u"all", u"team", u"there", u"guys", u"folks",
                        u"friends", u"y'all"});
}

// The end of a greeting and the name after it ("Hi Sarah", "Good morning everyone"), or
// start when the sentence opens with none.
qsizetype greetingEnd(const QList<TextToken>& tokens, qsizetype start, qsizetype end) {
    qsizetype i = start;
    const QString w = T::lowerWord(tokens, start);
    if (T::startsWith(tokens, start, u"good morning") ||
        T::startsWith(tokens, start, u"good afternoon") ||
        T::startsWith(tokens, start, u"good evening")) {
        i += 2;
    } else if (T::oneOf(w, {u"hi", u"hello", u"hey", u"dear"})) {
        i += 1;
    } else {
        return start;
    }
    const qsizetype greeting = i;
    // A capitalised word other than "I" or an "I'" contraction, or an addressee word, extends the
    // greeting. "Hi Sarah thanks" stops at "thanks" and returns the index after "Sarah".
    while (i < end && tokens.at(i).isWord() &&
           ((tokens.at(i).text.front().isUpper() && T::lowerWord(tokens, i) != u"i" &&
             !T::lowerWord(tokens, i).startsWith(u"i'")) ||
            isAddressee(T::lowerWord(tokens, i)))) {
        ++i;
    }
    // A lone "Dear" with no name after it is not a greeting, while "Hi" alone still is.
    return (w == u"dear" && i == greeting) ? start : i;
}

// Inserts the comma of a greeting; returns the index of the first word after it.
qsizetype punctuateGreeting(QList<TextToken>& tokens, qsizetype start, qsizetype& end,
                            bool beforeBreak) {
    const qsizetype after = greetingEnd(tokens, start, end);
    if (after == start) {
        return start;
    }
    // A mark already after the greeting is kept; the first word comes after it.
    if (after < end && tokens.at(after).isMark()) {
        return after + 1;
    }
    // A greeting that fills the whole sentence gets a comma only when a line break follows, as in
    // a letter's "Dear Sarah" heading. Otherwise it returns start and the words are punctuated as
    // a plain sentence.
    if (after < end || beforeBreak) {
        tokens.insert(after, TextToken::mark(QStringLiteral(",")));
        ++end;
        return after + 1;
    }
    return start;
}

void insertComma(QList<TextToken>& tokens, qsizetype at, qsizetype& end) {
    tokens.insert(at, TextToken::mark(QStringLiteral(",")));
    ++end;
}

// Commas inside the sentence: "Monday, the 14th" and "late, sorry".
void punctuateInside(QList<TextToken>& tokens, qsizetype start, qsizetype& end) {
    // k + 2 < end keeps the day, "the" and the digit inside the sentence. Each insert raises end,
    // so the bound follows the grown list.
    for (qsizetype k = start; k + 2 < end; ++k) {
        const QString w = T::lowerWord(tokens, k);
        if (T::oneOf(w, {u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday",
                         u"sunday"}) &&
            T::lowerWord(tokens, k + 1) == u"the" && tokens.at(k + 2).text.front().isDigit()) {
            insertComma(tokens, k + 1, end);
        }
    }
    const qsizetype last = end - 1;
    // last - start >= 2 needs at least three tokens with a word before the closing one: "running
    // late sorry" becomes "running late, sorry".
    if (last - start >= 2 && tokens.at(last - 1).isWord() &&
        T::oneOf(T::lowerWord(tokens, last), {u"sorry", u"thanks", u"please"})) {
        insertComma(tokens, last, end);
    }
}

}  // namespace

void EndPunctuation::apply(QList<TextToken>& tokens, bool lineEnds) {
    qsizetype start = 0;
    while (start < tokens.size()) {
        const qsizetype next = T::sentenceEnd(tokens, start);
        // next points past the sentence's ending token when there is one. end then excludes that
        // token, so inserts land before the existing mark or break.
        const bool ended = tokens.at(next - 1).endsSentence();
        const bool beforeBreak = ended && tokens.at(next - 1).isBreak();
        qsizetype end = ended ? next - 1 : next;
        bool hasWord = false;
        for (qsizetype k = start; k < end; ++k) {
            hasWord = hasWord || tokens.at(k).isWord();
        }
        // A sentence of marks or breaks only is passed over untouched.
        if (!hasWord) {
            start = next;
            continue;
        }
        const qsizetype first = punctuateGreeting(tokens, start, end, beforeBreak);
        punctuateInside(tokens, first, end);
        const TextToken& last = tokens.at(end - 1);
        // A mark is needed when the sentence did not end, or when it ends at a line break and line
        // ends are punctuated. A comma or colon before a break, such as a greeting's comma, is
        // left alone.
        const bool open = !ended || (beforeBreak && lineEnds);
        if (open && !(beforeBreak && last.isMark() && (last.text == u"," || last.text == u":"))) {
            const QString mark =
                isQuestion(tokens, first) ? QStringLiteral("?") : QStringLiteral(".");
            // A trailing comma, semicolon or colon is replaced, so "late," becomes "late.". An
            // existing sentence end or "..." is kept, and any other mark gets the new mark after
            // it.
            if (last.isMark() && (last.text == u"," || last.text == u";" || last.text == u":")) {
                tokens[end - 1] = TextToken::mark(mark);
            } else if (!last.isMark() || (!last.endsSentence() && last.text != u"...")) {
                tokens.insert(end, TextToken::mark(mark));
                ++end;
            }
        }
        // Recomputed from start, because the inserts have moved the sentence's end past next.
        start = T::sentenceEnd(tokens, start);
    }
}
