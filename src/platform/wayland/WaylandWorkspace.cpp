#include "WaylandWorkspace.h"

#include "LayerPlacement.h"
#include "WaylandOutputs.h"
#include "WaylandToplevels.h"

WaylandWorkspace::WaylandWorkspace(WaylandToplevels& toplevels, WaylandOutputs& outputs,
                                   QObject* parent)
    : QtWorkspace(parent), m_toplevels(toplevels), m_outputs(outputs) {
    // The cache is dropped on every change; activation is announced only for a non-empty id that
    // differs from currentApplication's bundle identifier.
    connect(&toplevels, &WaylandToplevels::activeChanged, this, [this](const QString& appId) {
        m_process.reset();
        if (!appId.isEmpty() && appId != currentApplication().bundleIdentifier) {
            emit applicationActivated(applicationOf(appId));
        }
    });
}

void WaylandWorkspace::setActiveApplication(ActiveApplication activeApplication) {
    m_activeApplication = std::move(activeApplication);
    // A new lookup may answer differently, so the cached process is dropped.
    m_process.reset();
}

std::optional<RunningApplication> WaylandWorkspace::frontmostApplication() const {
    // With a window list its app id decides alone: an empty id gives no application, whatever the
    // callback knows.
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
    // Without a window list, the callback's name serves as the id and its process is taken as is.
    RunningApplication application = applicationOf(active->second);
    application.processIdentifier = active->first;
    return application;
}

std::optional<quint64> WaylandWorkspace::focusedWindow() const {
    return m_toplevels.activeWindow();
}

QPointF WaylandWorkspace::mouseLocation() const {
    // An empty rectangle, from no active output or an unknown one, falls back to the first output,
    // then to QtWorkspace's own answer.
    QRect output = m_outputs.geometry(m_toplevels.activeOutput());
    if (output.isEmpty()) {
        const QList<WaylandOutputs::Output> outputs = m_outputs.outputs();
        if (outputs.isEmpty()) {
            return QtWorkspace::mouseLocation();
        }
        output = outputs.first().geometry;
    }
    const QPoint point = LayerPlacement::standIn(output);
    return {double(point.x()), flipY(point.y())};
}

RunningApplication WaylandWorkspace::applicationOf(const QString& appId) const {
    RunningApplication application;
    application.bundleIdentifier = appId;
    const auto entry = m_entries.byId(appId);
    // The desktop entry's localized name, else the app id itself.
    application.localizedName = entry ? entry->name : appId;
    // Only the active app id gets a process; the pair keyed by app id means repeated calls ask the
    // callback once, and a failed lookup is cached as 0.
    if (m_toplevels.isUsable() && m_activeApplication && appId == m_toplevels.activeAppId()) {
        if (!m_process || m_process->first != appId) {
            const auto active = m_activeApplication();
            m_process = std::pair<QString, qint64>(appId, active ? active->first : 0);
        }
        application.processIdentifier = m_process->second;
    }
    return application;
}
