#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The desktop entries of XDG application folders ($XDG_DATA_HOME, then each of
// $XDG_DATA_DIRS, under applications/). An entry's id is its path below the folder with '/' as
// '-' and without ".desktop"; the first folder that has an id wins, so a user's copy replaces
// a system entry.
namespace DesktopEntryWalk {

/// The standard application folders, most important first.
QStringList standardFolders();
/// Calls visit(id, path) for each id's winning file, most important folder first; stops when
/// visit returns false.
void walk(const QStringList& folders,
          const std::function<bool(const QString& id, const QString& path)>& visit);

}  // namespace DesktopEntryWalk
