#include "SpokenPunctuation.h"

#include "TextTokens.h"

namespace {

struct Spoken {
    QStringView phrase;
    QStringView mark;  // empty for a line break
    int lines = 0;
};

// Longer phrases first, so that "new paragraph" wins over a shorter match.
constexpr Spoken kSpoken[] = {
    {u"exclamation point", u"!"},
    {u"exclamation mark", u"!"},
    {u"question mark", u"?"},
    {u"new paragraph", u"", 2},
    {u"next paragraph", u"", 2},
    {u"new line", u"", 1},
    {u"next line", u"", 1},
    {u"full stop", u"."},
    {u"semi colon", u";"},
    {u"newline", u"", 1},
    {u"semicolon", u";"},
    {u"period", u"."},
    {u"comma", u","},
    {u"colon", u":"},
};

}  // namespace

void SpokenPunctuation::apply(QList<TextToken>& tokens) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        for (const Spoken& spoken : kSpoken) {
            if (!TextTokens::startsWith(tokens, i, spoken.phrase)) {
                continue;
            }
            const qsizetype words = spoken.phrase.count(u' ') + 1;
            tokens.remove(i, words);
            if (spoken.lines > 0) {
                tokens.insert(i, TextToken::lineBreak(spoken.lines));
            } else {
                tokens.insert(i, TextToken::mark(spoken.mark.toString()));
            }
            break;
        }
    }
    // Breaks in a row make one paragraph break; breaks at either end mean nothing.
    for (qsizetype i = tokens.size() - 1; i > 0; --i) {
        if (tokens.at(i).isBreak() && tokens.at(i - 1).isBreak()) {
            tokens[i - 1] = TextToken::lineBreak(2);
            tokens.removeAt(i);
        }
    }
    while (!tokens.isEmpty() && tokens.first().isBreak()) {
        tokens.removeFirst();
    }
    while (!tokens.isEmpty() && tokens.last().isBreak()) {
        tokens.removeLast();
    }
}
