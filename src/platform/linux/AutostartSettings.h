#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ProcessLauncher;

// Where the user manages the programs started at login: the desktop's own settings for them
// where it has some (Plasma's Autostart, Xfce's, MATE's, Cinnamon's, LXQt's session settings,
// GNOME's Startup Applications where installed), else the autostart folder in the file
// manager.
class AutostartSettings {
public:
    /// The path of an installed program, empty when it is not installed.
    using FindProgram = std::function<QString(const QString& name)>;
    /// Opens a folder in the file manager; false when it cannot.
    using OpenFolder = std::function<bool(const QString& path)>;

    /// folder: the autostart folder; desktops: the names in $XDG_CURRENT_DESKTOP, which only
    /// choose among the known settings programs.
    AutostartSettings(ProcessLauncher& processes, QString folder, QStringList desktops,
                      FindProgram findProgram, OpenFolder openFolder);
    /// Reads the desktop from the environment and looks for programs on the PATH.
    AutostartSettings(ProcessLauncher& processes, QString folder);

    /// Opens the desktop's settings, else the folder (made if missing); false when neither
    /// opens.
    bool open() const;

private:
    ProcessLauncher& m_processes;
    QString m_folder;
    QStringList m_desktops;
    FindProgram m_findProgram;
    OpenFolder m_openFolder;
};
