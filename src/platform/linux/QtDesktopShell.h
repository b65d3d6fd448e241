#pragma once

#include <memory>

#include "platform/DesktopShell.h"

class QDBusServiceWatcher;

// Floating windows with what Qt's window flags say on any desktop, and tray hosts that appear
// on the session bus (StatusNotifierWatcher). The desktop backends add what their display
// server needs.
class QtDesktopShell : public DesktopShell {
    Q_OBJECT
public:
    explicit QtDesktopShell(QObject* parent = nullptr);
    ~QtDesktopShell() override;

    void prepareFloating(QWindow& window, FloatingRole role) override;
    void setClickThrough(QWindow& window, bool through) override;
    void place(QWindow& window, const QRect& geometry) override;
    void show(QWindow& window) override;
    void hide(QWindow& window) override;
    /// False: without asking the display server, assume nothing blends.
    bool blendsTranslucency() const override;
    void watchTrayHosts(bool on) override;

private:
    std::unique_ptr<QDBusServiceWatcher> m_statusNotifierWatcher;
};
