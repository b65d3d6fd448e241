#include "WaylandWorkspace.h"

#include "WaylandToplevels.h"

WaylandWorkspace::WaylandWorkspace(WaylandToplevels& toplevels, QObject* parent)
    : QtWorkspace(parent), m_toplevels(toplevels) {
    connect(&toplevels, &WaylandToplevels::activeChanged, this, [this](const QString& appId) {
        m_process.reset();
        if (!appId.isEmpty() && appId != currentApplication().bundleIdentifier) {
            emit applicationActivated(applicationOf(appId));
        }
    });
}

void WaylandWorkspace::setActiveApplication(ActiveApplication activeApplication) {
    m_activeApplication = std::move(activeApplication);
    m_process.reset();
}

std::optional<RunningApplication> WaylandWorkspace::frontmostApplication() const {
    if (m_toplevels.isUsable()) {
        const QString appId = m_toplevels.activeAppId();
        if (appId.isEmpty()) {
            return std::nullopt;
        }
        return applicationOf(appId);
    }
    const auto active = m_activeApplication ? m_activeApplication() : std::nullopt;
    if (!active) {
        return std::nullopt;
    }
    RunningApplication application = applicationOf(active->second);
    application.processIdentifier = active->first;
    return application;
}

std::optional<quint64> WaylandWorkspace::focusedWindow() const {
    return m_toplevels.activeWindow();
}

RunningApplication WaylandWorkspace::applicationOf(const QString& appId) const {
    RunningApplication application;
    application.bundleIdentifier = appId;
    const auto entry = m_entries.byId(appId);
    application.localizedName = entry ? entry->name : appId;
    if (m_toplevels.isUsable() && m_activeApplication && appId == m_toplevels.activeAppId()) {
        if (!m_process || m_process->first != appId) {
            const auto active = m_activeApplication();
            m_process = std::pair<QString, qint64>(appId, active ? active->first : 0);
        }
        application.processIdentifier = m_process->second;
    }
    return application;
}
