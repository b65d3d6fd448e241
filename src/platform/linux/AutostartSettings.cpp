/*
 * Opens the place where the user edits the programs started at login. For each desktop named in
 * the list, it tries the matching settings programs in table order and starts the first one found,
 * detached. Failing all of them, it makes the autostart folder, climbs to the nearest folder that
 * exists and opens it. Program lookup and folder opening are injected functions, with PATH lookup
 * and QDesktopServices as the defaults.
 */
#include "AutostartSettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <utility>

#include "platform/ProcessLauncher.h"

namespace {

// desktop is compared case-insensitively with the desktop names; the first word of command is the
// program to find, the rest are its arguments.
struct SettingsCommand {
    const char* desktop;
    QStringList command;
};

// Per desktop, the programs that show its list of programs started at login, most direct
// first.
const QList<SettingsCommand>& settingsCommands() {
    // Order within a desktop matters: for KDE, systemsettings is tried before kcmshell6 and
    // kcmshell5, and the first one found and started wins.
    static const QList<SettingsCommand> commands{
        {"KDE", {QStringLiteral("systemsettings"), QStringLiteral("kcm_autostart")}},
        {"KDE", {QStringLiteral("kcmshell6"), QStringLiteral("kcm_autostart")}},
        {"KDE", {QStringLiteral("kcmshell5"), QStringLiteral("kcm_autostart")}},
        {"XFCE", {QStringLiteral("xfce4-session-settings")}},
        {"MATE", {QStringLiteral("mate-session-properties")}},
        {"X-Cinnamon", {QStringLiteral("cinnamon-settings"), QStringLiteral("startup")}},
        {"LXQt", {QStringLiteral("lxqt-config-session")}},
        {"GNOME", {QStringLiteral("gnome-session-properties")}},
        {"Unity", {QStringLiteral("gnome-session-properties")}},
        {"Budgie", {QStringLiteral("gnome-session-properties")}},
    };
    return commands;
}

}  // namespace

AutostartSettings::AutostartSettings(ProcessLauncher& processes, QString folder,
                                     QStringList desktops, FindProgram findProgram,
                                     OpenFolder openFolder)
    : m_processes(processes),
      m_folder(std::move(folder)),
      m_desktops(std::move(desktops)),
      m_findProgram(std::move(findProgram)),
      m_openFolder(std::move(openFolder)) {}

// The variable is split on colons with empty parts dropped, so "ubuntu:GNOME" gives ["ubuntu",
// "GNOME"]; "ubuntu" matches no entry and "GNOME" leads to gnome-session-properties.
AutostartSettings::AutostartSettings(ProcessLauncher& processes, QString folder)
    : AutostartSettings(
          processes, std::move(folder),
          qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts),
          [](const QString& name) { return QStandardPaths::findExecutable(name); },
          [](const QString& path) {
              return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
          }) {}

bool AutostartSettings::open() const {
    // The user's desktop order ranks above table order; an empty desktop list goes straight to the
    // folder.
    for (const QString& desktop : m_desktops) {
        for (const SettingsCommand& entry : settingsCommands()) {
            if (desktop.compare(QLatin1String(entry.desktop), Qt::CaseInsensitive) != 0) {
                continue;
            }
            const QString program = m_findProgram(entry.command.first());
            // A program that is missing or fails to start moves on to the next entry rather than
            // giving up.
            if (!program.isEmpty() && m_processes.startDetached(program, entry.command.mid(1))) {
                return true;
            }
        }
    }
    // The folder the entry goes in, or the nearest one above it that exists.
    QString folder = m_folder;
    // mkpath's result is not checked; the loop below copes with a folder that could not be made.
    QDir().mkpath(folder);
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        // The absolute path of the root is the root itself, so reaching it without finding a
        // folder ends with false instead of looping.
        if (up == folder) {
            return false;
        }
        folder = up;
    }
    return m_openFolder(folder);
}
