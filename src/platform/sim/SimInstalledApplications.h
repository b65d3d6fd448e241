#pragma once

#include "platform/InstalledApplications.h"

// Installed applications the test lists.
class SimInstalledApplications : public InstalledApplications {
public:
    QList<InstalledApplication> applications() const override { return installed; }
    std::optional<InstalledApplication> application(const QString& id) const override;

    /// In the order the chooser shows them.
    QList<InstalledApplication> installed;
};
