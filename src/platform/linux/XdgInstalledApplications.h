#pragma once

#include <QStringList>

#include "platform/InstalledApplications.h"

// The installed applications of the XDG application folders (DesktopEntryWalk's folders and
// ids); a user's Hidden copy removes a system entry. Read afresh on every call: the lists are
// small and applications come and go while the window is open.
class XdgInstalledApplications : public InstalledApplications {
public:
    /// The standard application folders, most important first.
    XdgInstalledApplications();
    /// These folders, most important first, and names for this locale ("de_DE").
    XdgInstalledApplications(QStringList folders, QString locale);

    QList<InstalledApplication> applications() const override;
    std::optional<InstalledApplication> application(const QString& id) const override;

private:
    struct Entry {
        InstalledApplication app;
        bool shown = true;  // not NoDisplay
    };
    /// Every id's winning entry; Hidden entries and non-applications read as none.
    QList<std::optional<Entry>> entries(const QString& onlyId = {}) const;
    std::optional<Entry> read(const QString& path, const QString& id) const;

    QStringList m_folders;
    QString m_locale;
};
