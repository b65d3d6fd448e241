#pragma once

#include <QPointer>

#include "platform/linux/QtDesktopShell.h"

class QSocketNotifier;
class QWindow;
struct xcb_connection_t;

// Floating windows on X11: the guide's windows are put on every workspace and out of the task
// bar and pager with EWMH properties; whether translucency blends is whether a compositing
// manager owns its selection; XEmbed trays announce themselves on the root window.
class X11DesktopShell : public QtDesktopShell {
    Q_OBJECT
public:
    explicit X11DesktopShell(QObject* parent = nullptr);
    ~X11DesktopShell() override;

    void prepareFloating(QWindow& window, FloatingRole role) override;
    bool blendsTranslucency() const override;
    void watchTrayHosts(bool on) override;

private:
    void readTrayEvents();
    void stopTrayEvents();

    xcb_connection_t* m_trayConnection = nullptr;
    QPointer<QSocketNotifier> m_trayNotifier;
    quint32 m_managerAtom = 0;
};
