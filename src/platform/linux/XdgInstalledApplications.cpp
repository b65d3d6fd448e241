#include "XdgInstalledApplications.h"

#include "DesktopEntryFile.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace {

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
    const DesktopEntryFile desktopEntry(file.readAll());
    if (!desktopEntry.isApplication() || desktopEntry.isTrue(QStringLiteral("Hidden"))) {
        return std::nullopt;
    }
    Entry entry{{id, desktopEntry.localized(QStringLiteral("Name"), m_locale),
                 desktopEntry.value(QStringLiteral("Icon"))}};
    entry.shown = !desktopEntry.isTrue(QStringLiteral("NoDisplay"));
    if (entry.app.name.isEmpty()) {
        entry.app.name = id;
    }
    return entry;
}
