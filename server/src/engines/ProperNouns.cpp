/*
 * Builds a table from lower-case words to their written form, using a word list with one word per
 * line. It keeps only words that never appear in lower case in that list, then adds a few fixed
 * first names.
 */
#include "ProperNouns.h"

#include <QFile>
#include <QSet>

ProperNouns::ProperNouns(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QSet<QString> lower;
        QHash<QString, QString> capitalised;
        while (!file.atEnd()) {
            const QString word = QString::fromUtf8(file.readLine()).trimmed();
            // Single letters and possessives say nothing about a word's case.
            if (word.size() < 2 || word.contains(u'\'')) {
                continue;
            }
            if (word.front().isLower()) {
                lower.insert(word);
            } else if (!capitalised.contains(word.toLower())) {
                capitalised.insert(word.toLower(), word);
            }
        }
        for (auto it = capitalised.cbegin(); it != capitalised.cend(); ++it) {
            // A word listed both ways, such as "Bill" and "bill", is dropped, while "Boston" with
            // no "boston" stays.
            if (!lower.contains(it.key())) {
                m_spellings.insert(it.key(), it.value());
            }
        }
    }
    // Names that the word list also has as rare ordinary words ("john", "mike").
    for (const char* name : {"john", "mike", "tom", "peter", "maria"}) {
        const QString word = QString::fromLatin1(name);
        m_spellings.insert(word, word.front().toUpper() + word.mid(1));
    }
}

const ProperNouns& ProperNouns::system() {
    // As a function-local static, the list is read on first use only, and its initialisation is
    // thread-safe.
    static const ProperNouns nouns(QStringLiteral("/usr/share/dict/american-english"));
    return nouns;
}
