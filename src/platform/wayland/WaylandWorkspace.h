#pragma once

#include "platform/linux/DesktopEntryIndex.h"
#include "platform/linux/QtWorkspace.h"

class WaylandToplevels;

// The frontmost application is the one whose window the compositor lists as active; its id is
// the window's app id, which names its desktop entry. Main thread; needs a QGuiApplication.
class WaylandWorkspace : public QtWorkspace {
    Q_OBJECT
public:
    explicit WaylandWorkspace(WaylandToplevels& toplevels, QObject* parent = nullptr);

    std::optional<RunningApplication> frontmostApplication() const override;

private:
    RunningApplication applicationOf(const QString& appId) const;

    WaylandToplevels& m_toplevels;
    DesktopEntryIndex m_entries;
};
