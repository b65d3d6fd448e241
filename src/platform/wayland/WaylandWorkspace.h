#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "platform/linux/DesktopEntryIndex.h"
#include "platform/linux/QtWorkspace.h"

class WaylandOutputs;
class WaylandToplevels;

// The frontmost application is the one whose window the compositor lists as active (its app
// id names its desktop entry); its process, which no Wayland protocol tells, and on desktops
// without a window list the application itself, come from the accessibility bus. No client
// learns where the pointer is: the pill, which stands by the pointer when no caret is known,
// stands above the bottom centre of the active window's output instead. Main thread; needs a
// QGuiApplication.
class WaylandWorkspace : public QtWorkspace {
    Q_OBJECT
public:
    /// The process and name of the application with the active window, when known.
    using ActiveApplication = std::function<std::optional<std::pair<qint64, QString>>()>;

    WaylandWorkspace(WaylandToplevels& toplevels, WaylandOutputs& outputs,
                     QObject* parent = nullptr);

    /// Where the active application's process is looked up.
    void setActiveApplication(ActiveApplication activeApplication);
    std::optional<RunningApplication> frontmostApplication() const override;
    /// The compositor's active window, where it lists its windows.
    std::optional<quint64> focusedWindow() const override;
    /// Above the bottom centre of the output with the active window (else the first output).
    QPointF mouseLocation() const override;
    /// The rectangle as it is: clients here never see device pixels, a scaled output's
    /// included (XWayland's too are logical).
    QRectF fromDevicePixels(const QRectF& rect) const override { return rect; }

private:
    RunningApplication applicationOf(const QString& appId) const;

    WaylandToplevels& m_toplevels;
    WaylandOutputs& m_outputs;
    DesktopEntryIndex m_entries;
    ActiveApplication m_activeApplication;
    // The process found for the active window; asked again when another window is active.
    mutable std::optional<std::pair<QString, qint64>> m_process;
};
