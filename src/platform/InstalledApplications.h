#pragma once

#include <QList>
#include <QString>
#include <optional>

// An application installed on the desktop, as its launcher entry describes it.
struct InstalledApplication {
    /// The application id ("org.gnome.TextEditor"), the same id the workspace reports.
    QString id;
    QString name;
    /// A theme icon name or an absolute file path; empty when the entry names none.
    QString icon;

    bool operator==(const InstalledApplication&) const = default;
};

// The applications the desktop offers to launch.
class InstalledApplications {
public:
    virtual ~InstalledApplications() = default;
    /// The applications shown in the desktop's menus, sorted by name.
    virtual QList<InstalledApplication> applications() const = 0;
    /// The installed application with this id, also one kept out of the menus; none when
    /// nothing with that id is installed.
    virtual std::optional<InstalledApplication> application(const QString& id) const = 0;
};
