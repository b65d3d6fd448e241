#pragma once

#include <QString>

// One piece of text as the clean-up rules see it: a word (which may hold inner marks such as
// "3:30" or "50,000"), a punctuation mark, or a line break ("\n" or "\n\n").
struct TextToken {
    enum class Kind { word, mark, lineBreak };

    Kind kind = Kind::word;
    QString text;
    // The source had white space before this token where the layout would not put one (a
    // spaced dash), or none where it would (a word right after an opening bracket). Tokens
    // made by the rules use the default layout.
    bool spaceBefore = false;
    bool glued = false;

    static TextToken word(QString text) { return {Kind::word, std::move(text)}; }
    static TextToken mark(QString text) { return {Kind::mark, std::move(text)}; }
    static TextToken lineBreak(int lines) {
        return {Kind::lineBreak, lines > 1 ? QStringLiteral("\n\n") : QStringLiteral("\n")};
    }

    bool isWord() const { return kind == Kind::word; }
    bool isMark() const { return kind == Kind::mark; }
    bool isBreak() const { return kind == Kind::lineBreak; }
    /// True for a word equal to w, ignoring case.
    bool is(QStringView w) const {
        return kind == Kind::word && text.compare(w, Qt::CaseInsensitive) == 0;
    }
    /// True for a mark that ends a sentence, or a line break.
    bool endsSentence() const {
        return kind == Kind::lineBreak ||
               (kind == Kind::mark && (text == u"." || text == u"?" || text == u"!"));
    }
};
