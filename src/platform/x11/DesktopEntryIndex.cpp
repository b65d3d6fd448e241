#include "DesktopEntryIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::byId(const QString& id) const {
    load();
    const auto it = m_byId.constFind(id);
    return it == m_byId.constEnd() ? std::nullopt : std::optional<Entry>(*it);
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::byWindowClass(
    const QString& windowClass) const {
    load();
    const auto it = m_idByWindowClass.constFind(windowClass);
    return it == m_idByWindowClass.constEnd() ? std::nullopt : byId(*it);
}

void DesktopEntryIndex::load() const {
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    const QString locale = QLocale().name();  // "de_DE"
    const QStringList roots =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& root : roots) {
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = QDir(root).relativeFilePath(path);
            id.chop(int(sizeof ".desktop") - 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (m_byId.contains(id)) {
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            if (auto entry = parse(id, file.readAll(), locale)) {
                if (!entry->startupWMClass.isEmpty() &&
                    !m_idByWindowClass.contains(entry->startupWMClass)) {
                    m_idByWindowClass.insert(entry->startupWMClass, id);
                }
                m_byId.insert(id, *entry);
            }
        }
    }
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::parse(const QString& id,
                                                                 const QByteArray& contents,
                                                                 const QString& locale) {
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    Entry entry{id, {}, {}};
    QString localisedName;
    int localisedRank = 0;  // 2: language and country, 1: language
    bool inEntry = false;
    bool application = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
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
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Type")) {
            application = value == QLatin1String("Application");
        } else if (key == QLatin1String("Name")) {
            entry.name = value;
        } else if (key == QLatin1String("StartupWMClass")) {
            entry.startupWMClass = value;
        } else if (key == QStringLiteral("Name[%1]").arg(locale) && localisedRank < 2) {
            localisedName = value;
            localisedRank = 2;
        } else if (key == QStringLiteral("Name[%1]").arg(language) && localisedRank < 1) {
            localisedName = value;
            localisedRank = 1;
        }
    }
    if (!application) {
        return std::nullopt;
    }
    if (!localisedName.isEmpty()) {
        entry.name = localisedName;
    }
    return entry;
}
