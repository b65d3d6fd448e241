#pragma once

#include <QString>
#include <functional>

#include "platform/LoginItem.h"

class Paths;

// Starting the program at login through an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<application id>.desktop, which desktops run when the user logs in.
class XdgAutostartItem : public LoginItem {
public:
    /// applicationId names the entry; executable is what it starts; name is shown in the
    /// desktop's list of startup programs; openSettings shows that list (see
    /// AutostartSettings), none when there is nothing to show.
    XdgAutostartItem(const Paths& paths, QString applicationId, QString executable, QString name,
                     std::function<bool()> openSettings = {});

    /// Enabled while our entry exists and is not hidden; NotFound without an application id.
    Status status() const override;
    /// Writes the entry (atomically); false with a reason when it cannot.
    bool registerItem(QString* error) override;
    /// Removes the entry; an absent entry is success.
    bool unregisterItem(QString* error) override;
    bool openSettings() override;

    /// Where the entry lives.
    QString entryPath() const;
    /// The Exec value that runs the program with no arguments, quoted and escaped for a
    /// desktop entry; empty when the path cannot be written safely (control characters).
    static QString execValue(const QString& executable);

private:
    const Paths& m_paths;
    QString m_applicationId;
    QString m_executable;
    QString m_name;
    std::function<bool()> m_openSettings;
};
