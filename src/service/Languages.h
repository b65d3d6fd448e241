#pragma once

#include <QList>
#include <QString>

// The spoken languages offered to the user.
class Languages {
public:
    struct Language {
        QString code;  // ISO 639-1
        QString name;  // English name
        bool operator==(const Language&) const = default;
    };
    /// Every offered language, sorted by name; built once.
    static const QList<Language>& all();
};
