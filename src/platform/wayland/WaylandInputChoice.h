#pragma once

#include <QString>

// What a Wayland desktop lets us use for the paste chord and the hold key.
struct WaylandOffers {
    /// The compositor gives us a virtual keyboard (wlroots).
    bool virtualKeyboard = false;
    /// We may read the keyboards' evdev devices (the user is in the input group).
    bool evdevReadable = false;
    /// The desktop portal offers a remote desktop with a keyboard (GNOME, Plasma).
    bool remoteDesktopPortal = false;
    /// The desktop portal offers global shortcuts (Plasma; not GNOME 43).
    bool globalShortcutsPortal = false;
};

enum class ChordMechanism {
    virtualKeyboard,
    remoteDesktopPortal,
    none,  // the text stays on the clipboard for the user to paste
};

enum class HoldMechanism {
    evdev,
    portalShortcut,
    desktopShortcut,  // a shortcut the user binds in the desktop's settings to voxlin --toggle
};

struct WaylandInputPlan {
    ChordMechanism chord = ChordMechanism::none;
    HoldMechanism hold = HoldMechanism::desktopShortcut;

    bool operator==(const WaylandInputPlan&) const = default;
};

// The best paste chord and hold key for what the desktop offers, and their names for the
// set-up card. Each choice asks the user for the least: a virtual keyboard needs no consent;
// evdev reads the hold keys the user already chose (any key, even a modifier alone), which a
// portal shortcut cannot; a desktop shortcut only toggles, so it comes last.
class WaylandInputChoice {
public:
    static WaylandInputPlan choose(const WaylandOffers& offers);
    static QString name(ChordMechanism chord);
    static QString name(HoldMechanism hold);
    /// What the set-up card says is in use, ahead of how to get something better.
    static QString describe(const WaylandInputPlan& plan);
};
