#pragma once

#include <QString>
#include <memory>

#include "WaylandInputChoice.h"

class DesktopShell;
class EventMonitor;
class EvdevEventMonitor;
class KeySynthesizer;
class KeystrokeTap;
class Pasteboard;
class PortalGlobalShortcuts;
class PortalRemoteKeyboard;
class PortalTokenFile;
class WaylandConnection;
class WaylandDesktopShell;
class WaylandKeySynthesizer;
class WaylandKeystrokeTap;
class WaylandOutputs;
class WaylandPasteboard;
class WaylandToplevels;
class WaylandWorkspace;

// The Wayland backend's keyboard, clipboard and workspace services over one connection of our
// own: hold keys from the evdev devices this user may read, else from the desktop portal's
// global shortcuts; the clipboard through data-control; chords through a virtual keyboard,
// else the portal's remote desktop; the frontmost application from the compositor's window
// list; the pill on a layer-shell surface. Create it on the main thread after the QGuiApplication.
class WaylandDesktop {
public:
    /// configFolder keeps the portal's consent where the portal can restore it.
    explicit WaylandDesktop(const QString& configFolder);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    /// True when the compositor lets us set the clipboard and post the paste chord.
    bool isUsable() const;
    /// True when holds can be seen: some keyboard is read, or could be (then it is), or the
    /// portal's shortcut is bound.
    bool seesKeyboard();
    /// The portal's hold shortcut: pressed starts a dictation, released ends it.
    PortalGlobalShortcuts& shortcuts();
    /// How the user lets us see the keyboard, for the set-up card; empty when we do.
    QString keyboardAdvice() const;
    /// What the compositor lacks, for the one line the program says before it stops.
    QString missing() const;

    EventMonitor& events();
    KeystrokeTap& tap();
    KeySynthesizer& keys();
    Pasteboard& pasteboard();
    WaylandWorkspace& workspace();
    /// The floating windows' shell: the pill in the overlay layer, where there is one.
    DesktopShell& shell();

private:
    void readExtraEventSources();
    void sendOtherKey();

    std::unique_ptr<WaylandConnection> m_connection;
    // First: the compositor lists its windows as soon as the list is bound, and what is read
    // before the list has its listener is lost.
    std::unique_ptr<WaylandToplevels> m_toplevels;
    std::unique_ptr<WaylandOutputs> m_outputs;
    std::unique_ptr<EvdevEventMonitor> m_events;
    std::unique_ptr<WaylandKeystrokeTap> m_tap;
    std::unique_ptr<WaylandKeySynthesizer> m_keys;
    std::unique_ptr<PortalTokenFile> m_tokens;
    std::unique_ptr<PortalRemoteKeyboard> m_portalKeys;
    std::unique_ptr<PortalGlobalShortcuts> m_shortcuts;
    WaylandInputPlan m_plan;
    std::unique_ptr<WaylandPasteboard> m_pasteboard;
    std::unique_ptr<WaylandWorkspace> m_workspace;
    std::unique_ptr<WaylandDesktopShell> m_shell;
};
