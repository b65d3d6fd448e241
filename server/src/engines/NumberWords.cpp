/*
 * Classifies single English number words into kinds with values, and reads cardinals across tokens
 * with a small state machine. In it, group holds the part below the current scale word and total
 * the parts already multiplied by a scale. last, the kind of the previous word, decides whether
 * the next word may continue the number. Ordinals come from fixed tables, with twenties and
 * thirties combined. Two formatters turn values back into digits.
 */
#include "NumberWords.h"

#include <array>
#include <limits>

#include "TextTokens.h"

namespace {

// zero has its own kind because it may only stand alone. compound is a hyphenated tens-and-unit
// word.
enum class Kind { none, zero, unit, teen, tens, compound, hundred, scale };

struct Word {
    Kind kind = Kind::none;
    qint64 value = 0;
};

constexpr std::array<QStringView, 10> kUnits = {u"zero", u"one", u"two",   u"three", u"four",
                                                u"five", u"six", u"seven", u"eight", u"nine"};
constexpr std::array<QStringView, 10> kTeens = {u"ten",      u"eleven",  u"twelve",  u"thirteen",
                                                u"fourteen", u"fifteen", u"sixteen", u"seventeen",
                                                u"eighteen", u"nineteen"};
constexpr std::array<QStringView, 8> kTens = {u"twenty", u"thirty",  u"forty",  u"fifty",
                                              u"sixty",  u"seventy", u"eighty", u"ninety"};
// The empty first entry makes each index equal its ordinal value.
constexpr std::array<QStringView, 10> kOrdinalUnits = {u"",       u"first", u"second", u"third",
                                                       u"fourth", u"fifth", u"sixth",  u"seventh",
                                                       u"eighth", u"ninth"};
constexpr std::array<QStringView, 10> kOrdinalTeens = {
    u"tenth",     u"eleventh",  u"twelfth",     u"thirteenth", u"fourteenth",
    u"fifteenth", u"sixteenth", u"seventeenth", u"eighteenth", u"nineteenth"};

template <std::size_t N>
int indexIn(const std::array<QStringView, N>& words, QStringView word) {
    for (std::size_t i = 0; i < N; ++i) {
        // The empty-word check keeps an empty lookup from matching the empty first ordinal entry.
        if (words[i] == word && !word.isEmpty()) {
            return int(i);
        }
    }
    return -1;
}

Word classify(QStringView w) {
    if (w == u"zero") {
        return {Kind::zero, 0};
    }
    // i > 0 skips "zero", which is handled above.
    if (const int i = indexIn(kUnits, w); i > 0) {
        return {Kind::unit, i};
    }
    if (const int i = indexIn(kTeens, w); i >= 0) {
        return {Kind::teen, 10 + i};
    }
    if (const int i = indexIn(kTens, w); i >= 0) {
        return {Kind::tens, 20 + 10 * i};
    }
    if (w == u"hundred") {
        return {Kind::hundred, 100};
    }
    if (w == u"thousand") {
        return {Kind::scale, 1000};
    }
    if (w == u"million") {
        return {Kind::scale, 1000000};
    }
    if (w == u"billion") {
        return {Kind::scale, 1000000000};
    }
    // "twenty-five"
    if (const qsizetype dash = w.indexOf(u'-'); dash > 0) {
        const int tens = indexIn(kTens, w.left(dash));
        const int unit = indexIn(kUnits, w.mid(dash + 1));
        if (tens >= 0 && unit > 0) {
            return {Kind::compound, 20 + 10 * tens + unit};
        }
    }
    return {};
}

bool below100(QStringView w) {
    const Kind kind = classify(w).kind;
    return kind == Kind::unit || kind == Kind::teen || kind == Kind::tens || kind == Kind::compound;
}

}  // namespace

int NumberWords::digit(QStringView word, bool allowOh) {
    if (allowOh && word == u"oh") {
        return 0;
    }
    return indexIn(kUnits, word);
}

bool NumberWords::isNumberWord(QStringView word) {
    return classify(word).kind != Kind::none;
}

std::optional<NumberWords::Cardinal> NumberWords::cardinal(const QList<TextToken>& tokens,
                                                           qsizetype from) {
    Cardinal result;
    result.end = from;
    qint64 total = 0;
    qint64 group = 0;
    qint64 lastScale = std::numeric_limits<qint64>::max();
    Kind last = Kind::none;
    bool afterAnd = false;
    for (qsizetype i = from; i < tokens.size() && tokens.at(i).isWord(); ++i) {
        const QString w = TextTokens::lowerWord(tokens, i);
        const QString next = TextTokens::lowerWord(tokens, i + 1);
        // "a" stands for one before "hundred" or a scale word, so "a thousand" starts with group
        // 1.
        if (w == u"a" && last == Kind::none && classify(next).value >= 100) {
            group = 1;
            last = Kind::unit;
            result.fromA = true;
            continue;
        }
        if (w == u"and") {
            // "and" is skipped once, right after a hundred or scale word and before a word below
            // 100. "four hundred and twenty" continues; "five and six" stops at "five".
            if ((last == Kind::hundred || last == Kind::scale) && !afterAnd && below100(next)) {
                afterAnd = true;
                continue;
            }
            break;
        }
        const Word word = classify(w);
        const bool freshGroup = last == Kind::none || last == Kind::hundred || last == Kind::scale;
        bool taken = true;
        switch (word.kind) {
            case Kind::zero:
                taken = last == Kind::none;
                if (taken) {
                    result.end = i + 1;
                }
                break;
            case Kind::unit:
                // A unit may follow a tens word ("twenty five" gives 25), but not a unit or teen:
                // "five six" stops after "five".
                taken = freshGroup || last == Kind::tens;
                group += word.value;
                last = Kind::unit;
                break;
            case Kind::teen:
            case Kind::tens:
            case Kind::compound:
                taken = freshGroup;
                group += word.value;
                last = word.kind == Kind::compound ? Kind::unit : word.kind;
                break;
            case Kind::hundred:
                // hundred multiplies a group from 1 to 99: "four hundred" gives 400. "hundred"
                // alone, or a second "hundred", stops the number.
                taken = last != Kind::none && last != Kind::hundred && last != Kind::scale &&
                        group > 0 && group < 100;
                group *= 100;
                last = Kind::hundred;
                break;
            case Kind::scale:
                // A scale must follow a number and be smaller than the previous scale. "two
                // million three thousand" gives a total of 2,003,000, and "three thousand million"
                // stops after "thousand".
                taken = last != Kind::none && last != Kind::scale && group > 0 &&
                        word.value < lastScale;
                total += group * word.value;
                group = 0;
                lastScale = word.value;
                last = Kind::scale;
                break;
            case Kind::none:
                taken = false;
                break;
        }
        // The state changes before the taken check, but whole and end are copied only from an
        // accepted word, so a rejected word leaves the result as it was. An accepted zero ends the
        // number right after itself.
        if (!taken || word.kind == Kind::zero) {
            break;
        }
        result.end = i + 1;
        result.whole = total + group;
        afterAnd = false;
    }
    if (result.end == from) {
        return std::nullopt;
    }
    // "three point one four" gives whole 3 and fraction "14", with "oh" counted as a digit. A
    // number ending in a scale word takes no fraction. "point" with no digit after it is left
    // unread.
    if (TextTokens::lowerWord(tokens, result.end) == u"point" && last != Kind::scale) {
        qsizetype i = result.end + 1;
        for (; digit(TextTokens::lowerWord(tokens, i), true) >= 0; ++i) {
            result.fraction += QChar(u'0' + digit(TextTokens::lowerWord(tokens, i), true));
        }
        if (!result.fraction.isEmpty()) {
            result.end = i;
        }
    }
    return result;
}

std::optional<NumberWords::Ordinal> NumberWords::ordinal(const QList<TextToken>& tokens,
                                                         qsizetype from) {
    const QString w = TextTokens::lowerWord(tokens, from);
    if (const int i = indexIn(kOrdinalUnits, w); i > 0) {
        return Ordinal{i, from + 1};
    }
    if (const int i = indexIn(kOrdinalTeens, w); i >= 0) {
        return Ordinal{10 + i, from + 1};
    }
    if (w == u"twentieth" || w == u"thirtieth") {
        return Ordinal{w == u"twentieth" ? 20 : 30, from + 1};
    }
    // "twenty first", "twenty-first"
    const qsizetype dash = w.indexOf(u'-');
    const QString tens = dash > 0 ? w.left(dash) : w;
    const QString unit = dash > 0 ? w.mid(dash + 1) : TextTokens::lowerWord(tokens, from + 1);
    const int u = indexIn(kOrdinalUnits, unit);
    if ((tens == u"twenty" || tens == u"thirty") && u > 0) {
        // "twenty first" spans two tokens and "twenty-first" one, both giving 21. Only twenty and
        // thirty combine with a unit ordinal.
        return Ordinal{(tens == u"twenty" ? 20 : 30) + u, from + (dash > 0 ? 1 : 2)};
    }
    return std::nullopt;
}

QString NumberWords::grouped(qint64 value) {
    QString digits = QString::number(value);
    // Values below 10,000 stay whole. For 12345, at starts at 2 and steps down by 3, giving
    // "12,345".
    if (value < 10000) {
        return digits;
    }
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u',');
    }
    return digits;
}

QString NumberWords::ordinalDigits(int value) {
    const int lastTwo = value % 100;
    const int last = value % 10;
    const char* suffix = "th";
    // Endings 11 to 13 take "th" whatever their last digit: 112 gives "112th", while 23 gives
    // "23rd".
    if (lastTwo < 11 || lastTwo > 13) {
        suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    }
    return QString::number(value) + QLatin1String(suffix);
}
