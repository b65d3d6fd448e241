#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "platform/linux/DesktopEntryIndex.h"
#include "platform/linux/QtWorkspace.h"

class WaylandToplevels;

// The frontmost application is the one whose window the compositor lists as active (its app
// id names its desktop entry); its process, which no Wayland protocol tells, and on desktops
// without a window list the application itself, come from the accessibility bus. Main thread;
// needs a QGuiApplication.
class WaylandWorkspace : public QtWorkspace {
    Q_OBJECT
public:
    /// The process and name of the application with the active window, when known.
    using ActiveApplication = std::function<std::optional<std::pair<qint64, QString>>()>;

    explicit WaylandWorkspace(WaylandToplevels& toplevels, QObject* parent = nullptr);

    /// Where the active application's process is looked up.
    void setActiveApplication(ActiveApplication activeApplication);
    std::optional<RunningApplication> frontmostApplication() const override;
    /// The compositor's active window, where it lists its windows.
    std::optional<quint64> focusedWindow() const override;

private:
    RunningApplication applicationOf(const QString& appId) const;

    WaylandToplevels& m_toplevels;
    DesktopEntryIndex m_entries;
    ActiveApplication m_activeApplication;
    // The process found for the active window; asked again when another window is active.
    mutable std::optional<std::pair<QString, qint64>> m_process;
};
