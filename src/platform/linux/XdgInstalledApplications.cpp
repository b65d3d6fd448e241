#include "XdgInstalledApplications.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace {

// The escapes a desktop entry's string values may hold.
QString unescaped(const QString& value) {
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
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
            default:
                result.append(next);
                break;
        }
    }
    return result;
}

QString idOf(const QString& folder, const QString& path) {
    QString id = QDir(folder).relativeFilePath(path);
    id.chop(int(sizeof ".desktop") - 1);
    return id.replace(QLatin1Char('/'), QLatin1Char('-'));
}

}  // namespace

XdgInstalledApplications::XdgInstalledApplications()
    : XdgInstalledApplications(
          QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
          QLocale().name()) {}

XdgInstalledApplications::XdgInstalledApplications(QStringList folders, QString locale)
    : m_folders(std::move(folders)), m_locale(std::move(locale)) {}

QList<InstalledApplication> XdgInstalledApplications::applications() const {
    QList<InstalledApplication> result;
    for (const auto& entry : entries()) {
        if (entry && entry->shown) {
            result.append(entry->app);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.begin(), result.end(), [&](const auto& a, const auto& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return result;
}

std::optional<InstalledApplication> XdgInstalledApplications::application(const QString& id) const {
    if (id.isEmpty()) {
        return std::nullopt;
    }
    const auto found = entries(id);
    if (found.isEmpty() || !found.first()) {
        return std::nullopt;
    }
    return found.first()->app;
}

QList<std::optional<XdgInstalledApplications::Entry>> XdgInstalledApplications::entries(
    const QString& onlyId) const {
    QList<std::optional<Entry>> result;
    QSet<QString> seen;
    for (const QString& folder : m_folders) {
        // A lookup tries the plain file first; ids from subfolders need the walk.
        if (!onlyId.isEmpty()) {
            const QString path = folder + QLatin1Char('/') + onlyId + QStringLiteral(".desktop");
            if (QFile::exists(path)) {
                return {read(path, onlyId)};
            }
        }
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = idOf(folder, path);
            if ((!onlyId.isEmpty() && id != onlyId) || seen.contains(id)) {
                continue;
            }
            seen.insert(id);
            result.append(read(path, id));
            if (!onlyId.isEmpty()) {
                return result;
            }
        }
    }
    return result;
}

std::optional<XdgInstalledApplications::Entry> XdgInstalledApplications::read(
    const QString& path, const QString& id) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QString language = m_locale.section(QLatin1Char('_'), 0, 0);
    const QString countryKey = QStringLiteral("Name[%1]").arg(m_locale);
    const QString languageKey = QStringLiteral("Name[%1]").arg(language);
    Entry entry{{id, {}, {}}};
    QString countryName;
    QString languageName;
    bool inEntry = false;
    bool application = false;
    bool hidden = false;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals <= 0 || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = unescaped(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Type")) {
            application = value == QLatin1String("Application");
        } else if (key == QLatin1String("Name")) {
            entry.app.name = value;
        } else if (key == countryKey) {
            countryName = value;
        } else if (key == languageKey) {
            languageName = value;
        } else if (key == QLatin1String("Icon")) {
            entry.app.icon = value;
        } else if (key == QLatin1String("NoDisplay")) {
            entry.shown = value != QLatin1String("true");
        } else if (key == QLatin1String("Hidden")) {
            hidden = value == QLatin1String("true");
        }
    }
    if (!application || hidden) {
        return std::nullopt;
    }
    for (const QString& name : {countryName, languageName}) {
        if (!name.isEmpty()) {
            entry.app.name = name;
            break;
        }
    }
    if (entry.app.name.isEmpty()) {
        entry.app.name = id;
    }
    return entry;
}
