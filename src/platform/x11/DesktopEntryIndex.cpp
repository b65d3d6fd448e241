/*
 * Indexes installed application desktop files. The first lookup scans every applications directory
 * from QStandardPaths, recurses into subdirectories and keys each entry by its desktop-file id and
 * by its StartupWMClass. Roots are searched in the order given, and the first file to claim an id
 * or a window class keeps it. parse keeps only application entries.
 */
#include "DesktopEntryIndex.h"

#include "platform/linux/DesktopEntryFile.h"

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
    // A window class maps to an id and is resolved through byId.
    return it == m_idByWindowClass.constEnd() ? std::nullopt : byId(*it);
}

void DesktopEntryIndex::load() const {
    if (m_loaded) {
        return;
    }
    // The flag is set before scanning, so a scan happens once even when it finds nothing.
    m_loaded = true;
    const QString locale = QLocale().name();  // "de_DE"
    const QStringList roots =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& root : roots) {
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id comes from the relative path: root/kde/org.foo.desktop gives
            // "kde/org.foo.desktop", chopping 8 characters (sizeof counts the NUL) gives
            // "kde/org.foo", and the slashes become "kde-org.foo".
            QString id = QDir(root).relativeFilePath(path);
            id.chop(int(sizeof ".desktop") - 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // An id already found under an earlier root shadows this file, which is not even read.
            if (m_byId.contains(id)) {
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            if (auto entry = parse(id, file.readAll(), locale)) {
                // The first entry to claim a window class keeps it; later ones are still indexed
                // by id.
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
    const DesktopEntryFile desktopEntry(contents);
    if (!desktopEntry.isApplication()) {
        return std::nullopt;
    }
    return Entry{id, desktopEntry.localized(QStringLiteral("Name"), locale),
                 desktopEntry.value(QStringLiteral("StartupWMClass"))};
}
