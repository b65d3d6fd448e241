#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Words that are written capitalised: those the system word list knows only with a capital
// ("Sarah", "Boston", "OK"), and a few first names it also knows as ordinary words.
class ProperNouns {
public:
    /// The proper nouns of the word list at path, plus the built-in names.
    explicit ProperNouns(const QString& path);
    /// The proper nouns of /usr/share/dict/american-english, read once.
    static const ProperNouns& system();

    /// How word (lower case) is written, or an empty text when it is not a proper noun.
    QString spelling(const QString& word) const { return m_spellings.value(word); }
    /// Number of proper nouns known.
    qsizetype size() const { return m_spellings.size(); }

private:
    QHash<QString, QString> m_spellings;
};
