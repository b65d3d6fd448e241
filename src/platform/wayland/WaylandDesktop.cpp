#include "WaylandDesktop.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <QDBusConnection>
#include <QFile>
#include <QStringList>

#include "EvdevEventMonitor.h"
#include "PortalGlobalShortcuts.h"
#include "PortalRemoteKeyboard.h"
#include "PortalTokenFile.h"
#include "WaylandConnection.h"
#include "WaylandDesktopShell.h"
#include "WaylandKeySynthesizer.h"
#include "WaylandKeystrokeTap.h"
#include "WaylandOutputs.h"
#include "WaylandPasteboard.h"
#include "WaylandToplevels.h"
#include "WaylandWorkspace.h"
#include "platform/Log.h"

WaylandDesktop::WaylandDesktop(const QString& configFolder)
    : m_connection(std::make_unique<WaylandConnection>()),
      m_toplevels(std::make_unique<WaylandToplevels>(*m_connection)),
      m_outputs(std::make_unique<WaylandOutputs>(*m_connection)),
      m_events(std::make_unique<EvdevEventMonitor>()),
      m_tap(std::make_unique<WaylandKeystrokeTap>([this] { sendOtherKey(); })),
      m_keys(std::make_unique<WaylandKeySynthesizer>(
          *m_connection, [toplevels = m_toplevels.get()] { return toplevels->activeAppId(); })),
      m_tokens(std::make_unique<PortalTokenFile>(configFolder +
                                                 QStringLiteral("/remote-desktop-token"))),
      m_portalKeys(std::make_unique<PortalRemoteKeyboard>(
          QDBusConnection::sessionBus(), *m_tokens,
          [toplevels = m_toplevels.get()] { return toplevels->activeAppId(); })),
      m_shortcuts(std::make_unique<PortalGlobalShortcuts>(QDBusConnection::sessionBus())),
      m_pasteboard(std::make_unique<WaylandPasteboard>(*m_connection)),
      m_workspace(std::make_unique<WaylandWorkspace>(*m_toplevels, *m_outputs)),
      m_shell(std::make_unique<WaylandDesktopShell>(*m_connection, *m_outputs)) {
    m_events->watchDevices();
    readExtraEventSources();
    // What the portal offers is learnt later; asking for what it lacks costs nothing.
    m_plan = WaylandInputChoice::choose({m_keys->isUsable(), m_events->deviceCount() > 0,
                                         /*remoteDesktopPortal=*/true,
                                         /*globalShortcutsPortal=*/true});
    if (m_plan.chord == ChordMechanism::remoteDesktopPortal) {
        m_portalKeys->requestAccess();
    }
    if (m_plan.hold == HoldMechanism::portalShortcut) {
        m_shortcuts->bind();
    }
}

void WaylandDesktop::sendOtherKey() {
    // A lone Shift: it does nothing in any application.
    for (const bool down : {true, false}) {
        if (m_plan.chord == ChordMechanism::virtualKeyboard) {
            m_keys->postKey(XKB_KEY_Shift_L, down);
        } else {
            m_portalKeys->postKey(XKB_KEY_Shift_L, down);
        }
    }
}

void WaylandDesktop::readExtraEventSources() {
    // Recorded or relayed key events, for machines whose keyboards are not ours to read (a
    // test session, a remote seat): VOXLIN_INPUT_EVENTS lists named pipes of evdev records.
    const QString sources = qEnvironmentVariable("VOXLIN_INPUT_EVENTS");
    for (const QString& path : sources.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 ||
            !S_ISFIFO(status.st_mode)) {
            qCWarning(logKeys) << "not a named pipe:" << path;
            continue;
        }
        // Holding the pipe open for writing too keeps it from ending between writers.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_events->addDevice(fd, path);
        }
    }
}

WaylandDesktop::~WaylandDesktop() = default;

bool WaylandDesktop::isUsable() const {
    return m_connection->isConnected() && m_pasteboard->isUsable();
}

bool WaylandDesktop::seesKeyboard() {
    if (m_events->deviceCount() == 0 && EvdevEventMonitor::canReadKeyboards()) {
        m_events->watchDevices();  // access came while we run (a new device's rights)
    }
    return m_events->deviceCount() > 0 || m_shortcuts->state() == PortalAccess::State::granted;
}

QString WaylandDesktop::keyboardAdvice() const {
    const QString binding = QStringLiteral(
        "Or bind a key of your desktop to \"voxlin --toggle\" and press it to start and to "
        "stop.");
    if (m_events->deviceCount() > 0) {
        return {};
    }
    // What is in use now, then how to get the hold of Alt alone.
    const QString now = WaylandInputChoice::describe(m_plan) + QLatin1Char(' ');
    switch (EvdevEventMonitor::inputGroup()) {
        case EvdevDevices::InputGroup::Member:
            return {};
        case EvdevDevices::InputGroup::NextLogin:
            return now +
                   QStringLiteral(
                       "You are in the input group from your next login: log out and "
                       "in again, and Voxlin sees Alt and Ctrl. ") +
                   binding;
        case EvdevDevices::InputGroup::NotMember:
            return now +
                   QStringLiteral(
                       "Lets Voxlin see Alt and Ctrl while you hold them. Run \"sudo usermod -aG "
                       "input $USER\", then log in again: every program you run can then read "
                       "the keyboards. ") +
                   binding;
        case EvdevDevices::InputGroup::Missing:
            break;
    }
    return now + QStringLiteral("This system does not let Voxlin see the keyboard. ") + binding;
}

QString WaylandDesktop::missing() const {
    if (!m_connection->isConnected()) {
        return QStringLiteral("could not reach the Wayland compositor");
    }
    return QStringLiteral(
        "this compositor lets no background program use the clipboard "
        "(the data-control protocol)");
}

EventMonitor& WaylandDesktop::events() {
    return *m_events;
}

KeystrokeTap& WaylandDesktop::tap() {
    return *m_tap;
}

KeySynthesizer& WaylandDesktop::keys() {
    if (m_plan.chord == ChordMechanism::virtualKeyboard) {
        return *m_keys;
    }
    return *m_portalKeys;
}

PortalGlobalShortcuts& WaylandDesktop::shortcuts() {
    return *m_shortcuts;
}

Pasteboard& WaylandDesktop::pasteboard() {
    return *m_pasteboard;
}

WaylandWorkspace& WaylandDesktop::workspace() {
    return *m_workspace;
}

DesktopShell& WaylandDesktop::shell() {
    return *m_shell;
}
