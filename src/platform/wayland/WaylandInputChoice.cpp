/*
 * Picks one mechanism for the paste chord and one for the hold key from what the desktop offers,
 * and gives each a translated name for the set-up card. choose() reads only the offers it is
 * given, and describe() builds one sentence from the names of a plan.
 */
#include "WaylandInputChoice.h"

#include <QCoreApplication>

// Each half takes the first offer in its order. For example, with both a virtual keyboard and the
// remote desktop portal offered, the chord is virtualKeyboard; with neither, it keeps the plan's
// default, none. With neither evdev nor the shortcuts portal, the hold key stays desktopShortcut.
WaylandInputPlan WaylandInputChoice::choose(const WaylandOffers& offers) {
    WaylandInputPlan plan;
    if (offers.virtualKeyboard) {
        plan.chord = ChordMechanism::virtualKeyboard;
    } else if (offers.remoteDesktopPortal) {
        plan.chord = ChordMechanism::remoteDesktopPortal;
    }
    if (offers.evdevReadable) {
        plan.hold = HoldMechanism::evdev;
    } else if (offers.globalShortcutsPortal) {
        plan.hold = HoldMechanism::portalShortcut;
    }
    return plan;
}

QString WaylandInputChoice::name(ChordMechanism chord) {
    switch (chord) {
        case ChordMechanism::virtualKeyboard:
            return QCoreApplication::translate("WaylandInputChoice", "virtual keyboard");
        case ChordMechanism::remoteDesktopPortal:
            return QCoreApplication::translate("WaylandInputChoice", "remote desktop portal");
        case ChordMechanism::none:
            return QCoreApplication::translate("WaylandInputChoice", "none: paste by hand");
    }
    return {};
}

QString WaylandInputChoice::describe(const WaylandInputPlan& plan) {
    // The hold key fills %1 and the chord fills %2, so the card names the keys before the paste.
    return QCoreApplication::translate("WaylandInputChoice", "Keys: %1. Paste: %2.")
        .arg(name(plan.hold), name(plan.chord));
}

QString WaylandInputChoice::name(HoldMechanism hold) {
    switch (hold) {
        case HoldMechanism::evdev:
            return QCoreApplication::translate("WaylandInputChoice", "evdev");
        case HoldMechanism::portalShortcut:
            return QCoreApplication::translate("WaylandInputChoice", "portal shortcut");
        case HoldMechanism::desktopShortcut:
            return QCoreApplication::translate("WaylandInputChoice",
                                               "desktop shortcut bound to voxlin --toggle");
    }
    return {};
}
