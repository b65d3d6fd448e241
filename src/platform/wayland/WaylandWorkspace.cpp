#include "WaylandWorkspace.h"

#include "WaylandToplevels.h"

WaylandWorkspace::WaylandWorkspace(WaylandToplevels& toplevels, QObject* parent)
    : QtWorkspace(parent), m_toplevels(toplevels) {
    connect(&toplevels, &WaylandToplevels::activeChanged, this, [this](const QString& appId) {
        if (!appId.isEmpty() && appId != currentApplication().bundleIdentifier) {
            emit applicationActivated(applicationOf(appId));
        }
    });
}

std::optional<RunningApplication> WaylandWorkspace::frontmostApplication() const {
    const QString appId = m_toplevels.activeAppId();
    if (appId.isEmpty()) {
        return std::nullopt;
    }
    return applicationOf(appId);
}

RunningApplication WaylandWorkspace::applicationOf(const QString& appId) const {
    RunningApplication application;
    application.bundleIdentifier = appId;
    const auto entry = m_entries.byId(appId);
    application.localizedName = entry ? entry->name : appId;
    return application;
}
