#pragma once

#include <QString>

// Text measured in user-perceived characters: an emoji or a letter with its accents is one.
class Graphemes {
public:
    /// How many characters the user sees.
    static qsizetype count(const QString& text);
    /// The first characters, never half of one; the whole text when it is shorter.
    static QString leading(const QString& text, qsizetype characters);
};
