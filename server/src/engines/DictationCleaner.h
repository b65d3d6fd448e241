#pragma once

#include <QString>

#include "ProperNouns.h"

// Cleans dictated text with fixed rules, in this order: spoken punctuation, spoken
// corrections, fillers, numbers and addresses, casing, end punctuation.
class DictationCleaner {
public:
    explicit DictationCleaner(const ProperNouns& nouns = ProperNouns::system());

    /// The cleaned text. Typed text (dictated false) gets only casing and end punctuation:
    /// its words, numbers and line ends are what the user chose.
    QString clean(const QString& text, bool dictated) const;

private:
    const ProperNouns& m_nouns;
};
