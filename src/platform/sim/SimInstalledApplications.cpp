/*
 * Finds an application by a linear scan in list order; when ids repeat, the first match wins.
 */
#include "SimInstalledApplications.h"

std::optional<InstalledApplication> SimInstalledApplications::application(const QString& id) const {
    for (const InstalledApplication& app : installed) {
        if (app.id == id) {
            return app;
        }
    }
    return std::nullopt;
}
