/*
 * Builds, on the first query, an in-memory index of the application entries DesktopEntryWalk
 * finds: each file is read and parsed through DesktopEntryFile, kept by id when its Type is
 * Application, and its StartupWMClass is mapped back to that id. Both lookups call load first, so
 * the walk runs once per object and later calls only read the hashes.
 */
#include "platform/linux/DesktopEntryIndex.h"

#include "platform/linux/DesktopEntryFile.h"
#include "platform/linux/DesktopEntryWalk.h"

#include <QFile>
#include <QLocale>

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
    // Set before walking, so the index is built at most once even when the walk finds nothing.
    m_loaded = true;
    const QString locale = QLocale().name();  // "de_DE"
    DesktopEntryWalk::walk(DesktopEntryWalk::standardFolders(),
                           [&](const QString& id, const QString& path) {
                               QFile file(path);
                               // An unreadable file is skipped; returning true keeps the walk
                               // going.
                               if (!file.open(QIODevice::ReadOnly)) {
                                   return true;
                               }
                               if (auto entry = parse(id, file.readAll(), locale)) {
                                   // When several entries announce the same window class, the
                                   // first one visited keeps it.
                                   if (!entry->startupWMClass.isEmpty() &&
                                       !m_idByWindowClass.contains(entry->startupWMClass)) {
                                       m_idByWindowClass.insert(entry->startupWMClass, id);
                                   }
                                   m_byId.insert(id, *entry);
                               }
                               return true;
                           });
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::parse(const QString& id,
                                                                 const QByteArray& contents,
                                                                 const QString& locale) {
    const DesktopEntryFile desktopEntry(contents);
    if (!desktopEntry.isApplication()) {
        return std::nullopt;
    }
    // The name is empty when the entry has neither a localised nor a plain Name.
    return Entry{id, desktopEntry.localized(QStringLiteral("Name"), locale),
                 desktopEntry.value(QStringLiteral("StartupWMClass"))};
}
