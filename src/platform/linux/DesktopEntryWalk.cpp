/*
 * Enumerates .desktop files below a list of folders, turning each path into an id and reporting
 * each id only once, for the first file that yields it.
 */
#include "DesktopEntryWalk.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QStandardPaths>

QStringList DesktopEntryWalk::standardFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

void DesktopEntryWalk::walk(
    const QStringList& folders,
    const std::function<bool(const QString& id, const QString& path)>& visit) {
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = root.relativeFilePath(path);
            // sizeof counts the terminating NUL, hence the -1: "kde/org.a.desktop" loses 8
            // characters and becomes "kde/org.a", then id "kde-org.a".
            id.chop(int(sizeof ".desktop") - 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id)) {
                continue;
            }
            seen.insert(id);
            if (!visit(id, path)) {
                return;
            }
        }
    }
}
