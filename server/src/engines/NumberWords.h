#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "TextToken.h"

// Reads English number words: cardinals ("four hundred and twenty five", "three point five"),
// ordinals up to the thirty-first, digits.
class NumberWords {
public:
    struct Cardinal {
        qint64 whole = 0;
        QString fraction;    // the digits after "point", empty when none
        qsizetype end = 0;   // the index after the last word read
        bool fromA = false;  // "a hundred", "a thousand"
    };
    struct Ordinal {
        int value = 0;
        qsizetype end = 0;
    };

    /// 0 to 9 for "zero" to "nine" ("oh" too when allowOh), -1 otherwise.
    static int digit(QStringView word, bool allowOh = false);
    /// True for a word that can be part of a cardinal number.
    static bool isNumberWord(QStringView word);
    /// The longest cardinal that starts at from, none when there is none.
    static std::optional<Cardinal> cardinal(const QList<TextToken>& tokens, qsizetype from);
    /// The ordinal ("fourteenth", "twenty first") that starts at from, none when there is none.
    static std::optional<Ordinal> ordinal(const QList<TextToken>& tokens, qsizetype from);
    /// Digits with a comma between groups of three from 10,000 on; four digits stay whole
    /// ("2024", "1500").
    static QString grouped(qint64 value);
    /// "1st", "2nd", "14th", "23rd".
    static QString ordinalDigits(int value);
};
