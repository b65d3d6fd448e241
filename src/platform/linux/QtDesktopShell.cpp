#include "QtDesktopShell.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QWindow>

QtDesktopShell::QtDesktopShell(QObject* parent) : DesktopShell(parent) {}

QtDesktopShell::~QtDesktopShell() = default;

void QtDesktopShell::prepareFloating(QWindow& window, FloatingRole role) {
    Qt::WindowFlags flags =
        Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (role == FloatingRole::pill) {
        // An override-redirect tooltip: no window manager frames, focuses or lists it.
        flags |= Qt::ToolTip | Qt::BypassWindowManagerHint | Qt::WindowTransparentForInput;
    } else {
        // A utility window kept above the others that never takes the focus, so the
        // application the guide points at stays the front one.
        flags |= Qt::Tool;
        if (role == FloatingRole::coach) {
            flags |= Qt::WindowTransparentForInput;
        }
    }
    window.setFlags(flags);
}

void QtDesktopShell::setClickThrough(QWindow& window, bool through) {
    window.setFlag(Qt::WindowTransparentForInput, through);
}

void QtDesktopShell::place(QWindow& window, const QRect& geometry) {
    window.setGeometry(geometry);
    if (window.isVisible()) {
        window.raise();
    }
}

void QtDesktopShell::show(QWindow& window) {
    window.setVisible(true);
    // Stays-on-top is only a hint; without a window manager only raising keeps it above.
    window.raise();
}

void QtDesktopShell::hide(QWindow& window) {
    window.setVisible(false);
}

bool QtDesktopShell::blendsTranslucency() const {
    return false;
}

void QtDesktopShell::watchTrayHosts(bool on) {
    if (!on) {
        if (m_statusNotifierWatcher) {
            // Possibly from within its own signal.
            m_statusNotifierWatcher.release()->deleteLater();
        }
        return;
    }
    if (m_statusNotifierWatcher) {
        return;
    }
    m_statusNotifierWatcher = std::make_unique<QDBusServiceWatcher>(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QDBusConnection::sessionBus(),
        QDBusServiceWatcher::WatchForRegistration);
    connect(m_statusNotifierWatcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &DesktopShell::trayHostMayHaveAppeared);
}
