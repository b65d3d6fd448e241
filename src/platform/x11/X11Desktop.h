#pragma once

#include <memory>

class Clock;
class EventMonitor;
class KeySynthesizer;
class KeystrokeTap;
class Pasteboard;
class WindowList;
class Workspace;
class X11EventMonitor;
class X11KeyLedger;
class X11KeySynthesizer;
class X11KeystrokeTap;
class X11Pasteboard;
class X11PrimarySelection;
class X11WindowList;
class X11Workspace;

// The X11 backend's keyboard, clipboard and workspace services, wired together: the key
// ledger shared by the synthesizer and the event monitor, and PRIMARY lent for xterm.
// Create it on the main thread after the QGuiApplication (or QApplication).
class X11Desktop {
public:
    explicit X11Desktop(Clock& clock);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    /// True when the display has what we need to watch and post keys.
    static bool isTrusted();
    /// True when every service reached the X server.
    bool isUsable() const;

    EventMonitor& events();
    KeystrokeTap& tap();
    KeySynthesizer& keys();
    Pasteboard& pasteboard();
    Workspace& workspace();
    /// The top-level windows on screen.
    WindowList& windowList();

private:
    std::unique_ptr<X11KeyLedger> m_ledger;
    std::unique_ptr<X11EventMonitor> m_events;
    std::unique_ptr<X11KeystrokeTap> m_tap;
    std::unique_ptr<X11PrimarySelection> m_primary;
    std::unique_ptr<X11KeySynthesizer> m_keys;
    std::unique_ptr<X11Pasteboard> m_pasteboard;
    std::unique_ptr<X11Workspace> m_workspace;
    std::unique_ptr<X11WindowList> m_windowList;
};
