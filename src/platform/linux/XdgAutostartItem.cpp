/*
 * Manages the login autostart entry, a desktop file under the config home. registerItem writes it
 * whole with an escaped Exec line, status reads it back for switch-off lines, unregisterItem
 * deletes it, and openSettings hands off to the supplied callback.
 */
#include "XdgAutostartItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Paths.h"

namespace {

// Reporting errors is optional; a null pointer just drops the reason.
void failWith(QString* error, const QString& reason) {
    if (error) {
        *error = reason;
    }
}

// A value of a desktop entry's string: a lone line of text.
QString stringValue(const QString& text) {
    QString value = text;
    // Only backslashes are doubled here; line breaks are not touched, and registerItem strips them
    // from the name itself.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return value;
}

}  // namespace

XdgAutostartItem::XdgAutostartItem(const Paths& paths, QString applicationId, QString executable,
                                   QString name, std::function<bool()> openSettings)
    : m_paths(paths),
      m_applicationId(std::move(applicationId)),
      m_executable(std::move(executable)),
      m_name(std::move(name)),
      m_openSettings(std::move(openSettings)) {}

bool XdgAutostartItem::openSettings() {
    return m_openSettings && m_openSettings();
}

QString XdgAutostartItem::entryPath() const {
    return m_paths.configHome() + QStringLiteral("/autostart/") + m_applicationId +
           QStringLiteral(".desktop");
}

QString XdgAutostartItem::execValue(const QString& executable) {
    for (const QChar c : executable) {
        // Any control character, such as a newline or a tab, makes the path unwritable and yields
        // an empty value.
        if (c.category() == QChar::Other_Control) {
            return QString();
        }
    }
    // Always one quoted argument. Inside quotes ", `, $ and \ take a backslash; a literal %
    // is written %% so it is not read as a field code. The string-value escaping of
    // backslashes is applied on top, as the desktop entry format reads them in that order.
    QString quoted;
    // Example: /opt/a$b%c becomes "/opt/a\$b%%c", and then "/opt/a\\$b%%c" once the string
    // escaping doubles the backslash.
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        } else if (c == QLatin1Char('%')) {
            quoted += QLatin1Char('%');
        }
        quoted += c;
    }
    return stringValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

LoginItem::Status XdgAutostartItem::status() const {
    if (m_applicationId.isEmpty()) {
        return Status::NotFound;
    }
    // An absent or unreadable file counts as not registered.
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return Status::NotRegistered;
    }
    // A desktop's settings may switch the entry off by hiding it rather than removing it.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Lines are matched whole after trimming, and the first switch-off line found decides.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") {
            return Status::NotRegistered;
        }
    }
    return Status::Enabled;
}

bool XdgAutostartItem::registerItem(QString* error) {
    if (m_applicationId.isEmpty()) {
        failWith(error, QStringLiteral("the application has no id to name its autostart entry"));
        return false;
    }
    const QString exec = execValue(m_executable);
    // An empty executable still gives a non-empty Exec (a quoted empty string), so it is refused
    // separately.
    if (m_executable.isEmpty() || exec.isEmpty()) {
        failWith(error,
                 QStringLiteral("the program's path cannot be written into a desktop entry"));
        return false;
    }
    const QString path = entryPath();
    // The autostart folder may not exist yet; mkpath also succeeds when it already does.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        failWith(error, QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath()));
        return false;
    }
    QString name = m_name;
    // Line breaks in the name would start new keys in the entry, so they are dropped.
    name.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=%1\n"
                              "Exec=%2\n"
                              "Icon=%3\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(stringValue(name), exec, stringValue(m_applicationId));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit()) {
        failWith(error, file.errorString());
        return false;
    }
    return true;
}

bool XdgAutostartItem::unregisterItem(QString* error) {
    QFile file(entryPath());
    // A file that is already gone counts as unregistered.
    if (!file.exists() || file.remove()) {
        return true;
    }
    failWith(error, file.errorString());
    return false;
}
