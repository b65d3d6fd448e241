/*
 * Resolves each XDG base directory from its environment variable. It falls back to the standard
 * location under the home folder, or to the system temporary folder for the runtime directory.
 */
#include "XdgPaths.h"

#include <QDir>

namespace {

// An XDG variable counts only when it holds an absolute path.
QString xdg(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // Unset, empty or relative values all fall back: XDG_CONFIG_HOME=conf gives the home folder's
    // .config.
    return QDir::isAbsolutePath(value) ? value : fallback;
}

}  // namespace

QString XdgPaths::configHome() const {
    return xdg("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

QString XdgPaths::dataHome() const {
    return xdg("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString XdgPaths::stateHome() const {
    return xdg("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state"));
}

QString XdgPaths::temporaryDirectory() const {
    return xdg("XDG_RUNTIME_DIR", QDir::tempPath());
}
