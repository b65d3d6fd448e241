/*
 * Lists applications from the desktop entries in the configured folders, reading them afresh on
 * every call. entries either walks every folder or searches for one id, read parses each file into
 * an optional entry, and applications and application filter those results.
 */
#include "XdgInstalledApplications.h"

#include "DesktopEntryFile.h"
#include "DesktopEntryWalk.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>

XdgInstalledApplications::XdgInstalledApplications()
    : XdgInstalledApplications(DesktopEntryWalk::standardFolders(), QLocale().name()) {}

XdgInstalledApplications::XdgInstalledApplications(QStringList folders, QString locale)
    : m_folders(std::move(folders)), m_locale(std::move(locale)) {}

QList<InstalledApplication> XdgInstalledApplications::applications() const {
    QList<InstalledApplication> result;
    for (const auto& entry : entries()) {
        // Hidden files and non-applications read as none, and NoDisplay entries are kept out of
        // the list, though application(id) still returns them.
        if (entry && entry->shown) {
            result.append(entry->app);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so names that compare equal without regard to case keep the walk's
    // order.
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
    // An id whose winning file is Hidden or not an application gives none, even when a lower
    // folder has a usable file.
    if (found.isEmpty() || !found.first()) {
        return std::nullopt;
    }
    return found.first()->app;
}

QList<std::optional<XdgInstalledApplications::Entry>> XdgInstalledApplications::entries(
    const QString& onlyId) const {
    if (!onlyId.isEmpty()) {
        // Folder by folder, the plain file first; ids from subfolders need the walk.
        for (const QString& folder : m_folders) {
            const QString path = folder + QLatin1Char('/') + onlyId + QStringLiteral(".desktop");
            if (QFile::exists(path)) {
                // The plain file in the earliest folder wins even when it reads as none; this is
                // how a Hidden copy shadows the same id further down.
                return {read(path, onlyId)};
            }
            QList<std::optional<Entry>> found;
            DesktopEntryWalk::walk({folder}, [&](const QString& id, const QString& file) {
                if (id == onlyId) {
                    found.append(read(file, id));
                }
                // The answer turns false once a match has been appended, and only the first match
                // is used.
                return found.isEmpty();
            });
            if (!found.isEmpty()) {
                return found;
            }
        }
        return {};
    }
    QList<std::optional<Entry>> result;
    DesktopEntryWalk::walk(m_folders, [&](const QString& id, const QString& path) {
        result.append(read(path, id));
        return true;
    });
    return result;
}

std::optional<XdgInstalledApplications::Entry> XdgInstalledApplications::read(
    const QString& path, const QString& id) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const DesktopEntryFile desktopEntry(file.readAll());
    // A Hidden entry is dropped like a non-application, not merely left out of the list.
    if (!desktopEntry.isApplication() || desktopEntry.isTrue(QStringLiteral("Hidden"))) {
        return std::nullopt;
    }
    Entry entry{{id, desktopEntry.localized(QStringLiteral("Name"), m_locale),
                 desktopEntry.value(QStringLiteral("Icon"))}};
    entry.shown = !desktopEntry.isTrue(QStringLiteral("NoDisplay"));
    // An entry with no usable Name is listed under its id.
    if (entry.app.name.isEmpty()) {
        entry.app.name = id;
    }
    return entry;
}
