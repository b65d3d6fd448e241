#pragma once

#include <QString>

// User-visible texts are written once with the key and system names of the desktop they were
// first designed for; this one table turns those names into the ones of the desktop we run on.
class DesktopWording {
public:
    /// The text with key names, key glyphs and system names of this desktop.
    static QString adapt(const QString& text);
};
