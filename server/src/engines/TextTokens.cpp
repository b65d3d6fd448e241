/*
 * Splits text into word, mark and line-break tokens, joins them back into text, and tidies
 * punctuation. It also provides small lookups shared by the rule classes. split records unusual
 * source spacing in spaceBefore and glued, and join otherwise puts a space before each word and
 * none before marks. tidy prunes marks by a strength rank, and lowerWord lowercases a word and
 * maps the curly apostrophe to a straight one.
 */
#include "TextTokens.h"

namespace {

bool isApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019';
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || isApostrophe(c);
}

// Marks that join two word characters into one word: "3:30", "50,000", "e-mail",
// "john.smith@example.com", "and/or".
bool isInnerMark(QChar c) {
    return c == u'.' || c == u',' || c == u':' || c == u'-' || c == u'@' || c == u'_' ||
           c == u'/' || c == u'&' || c == u'+';
}

// Signs written before a number ("$425", "#3").
bool isLeadingSign(QChar c) {
    return c == u'$' || c == u'\u20ac' || c == u'\u00a3' || c == u'#';
}

bool opensGroup(const QString& mark) {
    return mark == u"(" || mark == u"[" || mark == u"{" || mark == u"\u201c" || mark == u"\u2018";
}

// Ranks the strength of separating marks. Others, such as brackets, get -1, and tidy never removes
// them.
int rank(const QString& mark) {
    if (mark == u"?" || mark == u"!") {
        return 3;
    }
    if (mark == u".") {
        return 2;
    }
    if (mark == u":" || mark == u";") {
        return 1;
    }
    return mark == u"," ? 0 : -1;
}

}  // namespace

QList<TextToken> TextTokens::split(const QString& text) {
    QList<TextToken> tokens;
    bool space = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            // Newlines in a whitespace run decide the break: one gives "\n", two or more give
            // "\n\n". Breaks before the first token are dropped.
            int lines = 0;
            while (i < n && text.at(i).isSpace()) {
                lines += text.at(i) == u'\n' ? 1 : 0;
                ++i;
            }
            if (lines > 0 && !tokens.isEmpty()) {
                tokens.append(TextToken::lineBreak(lines));
            }
            space = lines == 0;
            continue;
        }
        // A sign joins a word only before a digit. "$425" is one word, while "$ x" yields a "$"
        // mark.
        const bool signed_ = isLeadingSign(c) && i + 1 < n && text.at(i + 1).isDigit();
        if (isWordChar(c) || signed_) {
            const qsizetype start = i;
            i += signed_ ? 1 : 0;
            while (i < n) {
                const QChar d = text.at(i);
                if (isWordChar(d)) {
                    ++i;
                } else if (isInnerMark(d) && i + 1 < n && isWordChar(text.at(i + 1)) &&
                           !isApostrophe(text.at(i + 1))) {
                    i += 2;
                } else if (d == u'%' && text.at(i - 1).isDigit()) {
                    ++i;
                    break;
                } else {
                    break;
                }
            }
            TextToken token = TextToken::word(text.mid(start, i - start));
            // A word written right after an opening bracket, with no space, is glued so join adds
            // none.
            token.glued = !space && !tokens.isEmpty() && tokens.last().isMark() &&
                          opensGroup(tokens.last().text);
            tokens.append(token);
        } else {
            qsizetype end = i + 1;
            // A run of dots such as "..." becomes one mark.
            if (c == u'.') {
                while (end < n && text.at(end) == u'.') {
                    ++end;
                }
            }
            TextToken token = TextToken::mark(text.mid(i, end - i));
            // Opening brackets always take a space before them, since join never adds one to a
            // mark otherwise.
            token.spaceBefore = space || opensGroup(token.text);
            tokens.append(token);
            i = end;
        }
        space = false;
    }
    while (!tokens.isEmpty() && tokens.last().isBreak()) {
        tokens.removeLast();
    }
    return tokens;
}

QString TextTokens::join(const QList<TextToken>& tokens) {
    QString out;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TextToken& token = tokens.at(i);
        // No space goes at the start of the text or right after a line break.
        const bool afterBreak = i == 0 || tokens.at(i - 1).isBreak();
        if (token.isWord()) {
            const bool afterOpening =
                i > 0 && tokens.at(i - 1).isMark() && opensGroup(tokens.at(i - 1).text);
            if (!afterBreak && !token.glued && !afterOpening) {
                out += u' ';
            }
        } else if (token.isMark() && token.spaceBefore && !afterBreak) {
            out += u' ';
        }
        out += token.text;
    }
    return out;
}

void TextTokens::tidy(QList<TextToken>& tokens) {
    qsizetype i = 0;
    while (i < tokens.size()) {
        const TextToken& token = tokens.at(i);
        if (token.isMark() && rank(token.text) >= 0) {
            // Nothing to punctuate: the mark opens the text, a sentence or a line.
            if (i == 0 || tokens.at(i - 1).isBreak() ||
                (tokens.at(i - 1).endsSentence() && rank(token.text) < 2)) {
                tokens.removeAt(i);
                continue;
            }
            const TextToken& before = tokens.at(i - 1);
            if (before.isMark() && rank(before.text) >= 0) {
                // Two marks in a row: keep the stronger one.
                tokens.removeAt(rank(before.text) >= rank(token.text) ? i : i - 1);
                i = qMax<qsizetype>(i - 1, 0);
                continue;
            }
        }
        // A comma before a line break is dropped.
        if (token.isBreak() && i > 0 && tokens.at(i - 1).isMark() &&
            rank(tokens.at(i - 1).text) == 0) {
            tokens.removeAt(i - 1);
            --i;
            continue;
        }
        ++i;
    }
    // A trailing comma is dropped.
    if (!tokens.isEmpty() && tokens.last().isMark() && rank(tokens.last().text) == 0) {
        tokens.removeLast();
    }
}

qsizetype TextTokens::sentenceEnd(const QList<TextToken>& tokens, qsizetype from) {
    for (qsizetype i = from; i < tokens.size(); ++i) {
        if (tokens.at(i).endsSentence()) {
            // Returns the index after the sentence-ending token, or the list size when none
            // follows.
            return i + 1;
        }
    }
    return tokens.size();
}

bool TextTokens::startsSentence(const QList<TextToken>& tokens, qsizetype index) {
    return index == 0 || tokens.at(index - 1).endsSentence();
}

QString TextTokens::lowerWord(const QList<TextToken>& tokens, qsizetype index) {
    if (index < 0 || index >= tokens.size() || !tokens.at(index).isWord()) {
        return {};
    }
    QString word = tokens.at(index).text.toLower();
    word.replace(u'\u2019', u'\'');
    return word;
}

bool TextTokens::startsWith(const QList<TextToken>& tokens, qsizetype index, QStringView phrase) {
    qsizetype at = index;
    // Parts are split on single spaces and must match consecutive word tokens, ignoring case.
    // Running past the end fails.
    for (const QStringView part : phrase.split(u' ')) {
        if (at >= tokens.size() || !tokens.at(at).is(part)) {
            return false;
        }
        ++at;
    }
    return true;
}

void TextTokens::replace(QList<TextToken>& tokens, qsizetype from, qsizetype to,
                         const QString& text) {
    // The range [from, to) becomes one word token with the default layout.
    tokens.remove(from, to - from);
    tokens.insert(from, TextToken::word(text));
}
