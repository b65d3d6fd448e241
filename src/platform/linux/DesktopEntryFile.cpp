/*
 * Parses the text of a .desktop file line by line, keeping only key=value lines inside the
 * "[Desktop Entry]" group, with each value's backslash escapes undone; localized then looks a key
 * up under less and less specific locale suffixes.
 */
#include "DesktopEntryFile.h"

#include <QStringList>

namespace {

// The escapes a desktop entry's string values may hold.
QString unescaped(const QString& value) {
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash as the very last character has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
            case 's':
                result.append(QLatin1Char(' '));
                break;
            case 'n':
                result.append(QLatin1Char('\n'));
                break;
            case 't':
                result.append(QLatin1Char('\t'));
                break;
            case 'r':
                result.append(QLatin1Char('\r'));
                break;
            // Any other escaped character stands for itself, so a doubled backslash gives one
            // backslash.
            default:
                result.append(next);
                break;
        }
    }
    return result;
}

}  // namespace

DesktopEntryFile::DesktopEntryFile(const QByteArray& contents) {
    bool inEntry = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every group header switches, so keys under a later group are skipped until "[Desktop
            // Entry]" comes again.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 skips lines without '=' and lines with an empty key; a repeated key keeps
        // the later value, as insert replaces.
        if (!inEntry || equals <= 0 || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        m_values.insert(line.left(equals).trimmed(), unescaped(line.mid(equals + 1).trimmed()));
    }
}

QString DesktopEntryFile::localized(const QString& key, const QString& locale) const {
    // "de_AT" gives "de"; a locale without '_' gives itself. An empty value counts as absent and
    // falls through to the next name.
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    for (const QString& name : {QStringLiteral("%1[%2]").arg(key, locale),
                                QStringLiteral("%1[%2]").arg(key, language), key}) {
        const QString text = value(name);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return {};
}
