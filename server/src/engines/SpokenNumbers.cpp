/*
 * Turns number words in a token list into digits in one left-to-right pass. At each word, apply()
 * tries a run of digit words, a time, a day-of-month ordinal, an already written number with a
 * unit, and finally a cardinal parsed by NumberWords. Each writer collapses the matched span into
 * one word token through TextTokens::replace, and the pass steps past it. Neighbouring words are
 * read with lowerWord, which gives an empty string outside the list or on marks, so lookups at i -
 * 1 or past the end need no bounds checks.
 */
#include "SpokenNumbers.h"

#include "NumberWords.h"
#include "TextTokens.h"

namespace {

using T = TextTokens;
using N = NumberWords;

bool isMonth(const QString& w) {
    return T::oneOf(w, {u"january", u"february", u"march", u"april", u"may", u"june", u"july",
                        u"august", u"september", u"october", u"november", u"december"});
}

bool isWeekday(const QString& w) {
    return T::oneOf(
        w, {u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday", u"sunday"});
}

// "a.m." splits into the word "a.m" and a final "." mark, which is why the words are listed
// without a trailing dot.
bool isClockWord(const QString& w) {
    return T::oneOf(w, {u"am", u"pm", u"a.m", u"p.m", u"o'clock"});
}

// Digits as people type them: "25", "3.5".
bool isWritten(const QString& text) {
    qsizetype dots = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A dot counts only between other characters. "3.5" passes, while ".5", "5." and "1.2.3"
        // fail.
        if (text.at(i) == u'.' && i > 0 && i + 1 < text.size()) {
            ++dots;
        } else if (!text.at(i).isDigit()) {
            return false;
        }
    }
    return !text.isEmpty() && dots <= 1;
}

int hour(const QString& w) {
    // A positive value from NumberWords::digit is the hour. Ten to twelve are matched by name, and
    // anything else gives -1.
    const int d = N::digit(w);
    if (d > 0) {
        return d;
    }
    return w == u"ten" ? 10 : w == u"eleven" ? 11 : w == u"twelve" ? 12 : -1;
}

// The minutes of a time that start at index ("thirty", "fifteen", "oh five", "twenty five"),
// with the index after them; none when there are none.
std::optional<std::pair<int, qsizetype>> minutes(const QList<TextToken>& tokens, qsizetype i) {
    // "oh five" gives 5 and the index after "five". "oh" before a non-digit is not minutes.
    if (T::lowerWord(tokens, i) == u"oh") {
        const int d = N::digit(T::lowerWord(tokens, i + 1));
        if (d > 0) {
            return std::pair{d, i + 2};
        }
        return std::nullopt;
    }
    const auto value = N::cardinal(tokens, i);
    // Minutes must be a whole 10–59 with no fraction. So "three thirty" gives 30, while "three
    // five" is not a time.
    if (!value || !value->fraction.isEmpty() || value->fromA || value->whole < 10 ||
        value->whole > 59) {
        return std::nullopt;
    }
    return std::pair{int(value->whole), value->end};
}

// "at three thirty" → "at 3:30", "at four" → "at 4", "three o'clock" → "3 o'clock".
bool writeTime(QList<TextToken>& tokens, qsizetype i) {
    const int h = hour(T::lowerWord(tokens, i));
    if (h < 0) {
        return false;
    }
    const QString before = T::lowerWord(tokens, i - 1);
    const bool timeWordBefore =
        T::oneOf(before, {u"at", u"around", u"until", u"till", u"by", u"from", u"to", u"before",
                          u"after", u"between", u"and"});
    // Only the hour is replaced, so "three o'clock" becomes "3 o'clock".
    if (T::lowerWord(tokens, i + 1) == u"o'clock") {
        T::replace(tokens, i, i + 1, QString::number(h));
        return true;
    }
    if (const auto m = minutes(tokens, i + 1)) {
        const QString after = T::lowerWord(tokens, m->second);
        // A further number or an amount word means the figures are not a time, as in "two twenty
        // five dollars".
        if (N::isNumberWord(after) || T::oneOf(after, {u"dollars", u"percent", u"per"})) {
            return false;
        }
        // A time word before or a clock word after is required. "at three thirty" becomes "3:30",
        // and "five oh five pm" becomes "5:05 pm" through zero padding.
        if (timeWordBefore || isClockWord(after)) {
            T::replace(tokens, i, m->second,
                       QStringLiteral("%1:%2").arg(h).arg(m->first, 2, 10, QChar(u'0')));
            return true;
        }
        return false;
    }
    // A bare hour needs a clear setting: "at four", "until five pm", "by ten tomorrow".
    const bool ends = i + 1 >= tokens.size() || !tokens.at(i + 1).isWord();
    const QString after = T::lowerWord(tokens, i + 1);
    if (T::oneOf(before, {u"at", u"until", u"till", u"by", u"around"}) &&
        (ends || isClockWord(after) ||
         T::oneOf(after, {u"tomorrow", u"today", u"tonight", u"sharp", u"in", u"on", u"this",
                          u"next", u"then"}))) {
        T::replace(tokens, i, i + 1, QString::number(h));
        return true;
    }
    return false;
}

// "monday the fourteenth", "the fourteenth of march", "march fourteenth" → "14th".
bool writeDate(QList<TextToken>& tokens, qsizetype i) {
    const auto ordinal = N::ordinal(tokens, i);
    // Values above 31 cannot be a day of the month.
    if (!ordinal || ordinal->value > 31) {
        return false;
    }
    const QString before = T::lowerWord(tokens, i - 1);
    // Three settings count: a month before the ordinal, "the X of <month>", and "<weekday> the X".
    const bool date = isMonth(before) ||
                      (before == u"the" && ((T::lowerWord(tokens, ordinal->end) == u"of" &&
                                             isMonth(T::lowerWord(tokens, ordinal->end + 1))) ||
                                            isWeekday(T::lowerWord(tokens, i - 2))));
    if (date) {
        T::replace(tokens, i, ordinal->end, N::ordinalDigits(ordinal->value));
    }
    return date;
}

// Four or more digits in a row: "five five five two three four nine" → "555-2349".
bool writeDigits(QList<TextToken>& tokens, qsizetype i) {
    QString digits;
    qsizetype end = i;
    while (N::digit(T::lowerWord(tokens, end), end > i) >= 0) {
        digits += QChar(u'0' + N::digit(T::lowerWord(tokens, end), end > i));
        ++end;
    }
    // Fewer than four digit words stay spoken, so "one two three" is left alone.
    if (digits.size() < 4) {
        return false;
    }
    // Seven digits are grouped 3-4. Ten digits are grouped 3-3-4, inserting at 6 first so the
    // insert at 3 does not shift it: "5551234567" becomes "555123-4567", then "555-123-4567".
    // Other lengths stay plain digits.
    if (digits.size() == 7) {
        digits.insert(3, u'-');
    } else if (digits.size() == 10) {
        digits.insert(6, u'-');
        digits.insert(3, u'-');
    }
    T::replace(tokens, i, end, digits);
    return true;
}

// The amount of cents in "and twenty five cents" at index, with the index after it.
std::optional<std::pair<int, qsizetype>> cents(const QList<TextToken>& tokens, qsizetype i) {
    if (T::lowerWord(tokens, i) != u"and") {
        return std::nullopt;
    }
    const auto value = N::cardinal(tokens, i + 1);
    // Cents need a whole 0–99 followed by "cent" or "cents".
    if (!value || !value->fraction.isEmpty() || value->whole > 99 ||
        !T::oneOf(T::lowerWord(tokens, value->end), {u"cents", u"cent"})) {
        return std::nullopt;
    }
    return std::pair{int(value->whole), value->end + 1};
}

// An amount followed by its unit: dollars, percent. Returns the index after it, or i.
qsizetype writeUnit(QList<TextToken>& tokens, qsizetype i, const QString& number, qsizetype end) {
    const QString unit = T::lowerWord(tokens, end);
    if (T::oneOf(unit, {u"dollars", u"dollar", u"bucks"})) {
        QString text = u'$' + number;
        qsizetype after = end + 1;
        // Cents are appended only when the amount has no decimal point. "five dollars and five
        // cents" becomes "$5.05".
        if (const auto c = cents(tokens, after); c && !number.contains(u'.')) {
            text += QStringLiteral(".%1").arg(c->first, 2, 10, QChar(u'0'));
            after = c->second;
        }
        T::replace(tokens, i, after, text);
        // The whole span is now one token, so the index after it is i + 1.
        return i + 1;
    }
    if (unit == u"percent" || (unit == u"per" && T::lowerWord(tokens, end + 1) == u"cent")) {
        // "per cent" spans two words and "percent" spans one.
        T::replace(tokens, i, end + (unit == u"per" ? 2 : 1), number + u'%');
        return i + 1;
    }
    // Returning i tells the caller that no unit followed.
    return i;
}

}  // namespace

void SpokenNumbers::apply(QList<TextToken>& tokens) {
    qsizetype i = 0;
    while (i < tokens.size()) {
        if (!tokens.at(i).isWord()) {
            ++i;
            continue;
        }
        // Each writer replaced the span at i with one token, so the pass moves just past it.
        if (writeDigits(tokens, i) || writeTime(tokens, i) || writeDate(tokens, i)) {
            ++i;
            continue;
        }
        // Typed digits can still take a unit. "25 percent" becomes "25%".
        if (isWritten(tokens.at(i).text)) {
            const qsizetype after = writeUnit(tokens, i, tokens.at(i).text, i + 1);
            i = after > i ? after : i + 1;
            continue;
        }
        const auto value = N::cardinal(tokens, i);
        if (!value) {
            ++i;
            continue;
        }
        // The whole run is skipped so that no later position rewrites half of it.
        if (N::isNumberWord(T::lowerWord(tokens, value->end))) {
            // Numbers back to back ("twenty twenty four") are left as spoken.
            qsizetype end = value->end;
            while (N::isNumberWord(T::lowerWord(tokens, end))) {
                ++end;
            }
            i = end;
            continue;
        }
        // This builds the grouped form of the whole part, with any fraction appended after a dot.
        QString number = N::grouped(value->whole);
        if (!value->fraction.isEmpty()) {
            number += u'.' + value->fraction;
        }
        const qsizetype after = writeUnit(tokens, i, number, value->end);
        if (after > i) {
            i = after;
        } else if (!value->fromA && (value->whole >= 10 || !value->fraction.isEmpty())) {
            T::replace(tokens, i, value->end, number);
            ++i;
        } else {
            // A small number is skipped whole, so its words are not reread as separate numbers.
            i = value->end;
        }
    }
}
