#pragma once

#include <QSet>
#include <memory>
#include <utility>
#include <vector>

#include "X11Connection.h"
#include "platform/KeySynthesizer.h"

class X11Keymap;
class X11KeyLedger;
class X11PrimarySelection;

// Posts paste and copy chords with XTest, chosen by the focused window's class. A chord
// modifier the user already holds is neither pressed nor released (releasing it would release
// the user's key too); a held modifier outside the chord is lifted around it and pressed again
// in the same batch (Ctrl+V with Alt down pastes nothing). Nothing waits: callers hold texts
// back while the user holds a modifier. Every key it sends is noted in the ledger first, so
// the event monitor marks it as ours. Main thread.
class X11KeySynthesizer : public KeySynthesizer {
public:
    X11KeySynthesizer(X11KeyLedger& ledger, X11PrimarySelection& primary);
    ~X11KeySynthesizer() override;

    /// True when the server has XTest and a keymap.
    bool isUsable() const { return m_usable; }
    bool postChord(Chord chord) override;
    /// Presses and releases one key with exactly the modifiers of flags down (Alt, Ctrl,
    /// Shift, Super): the ones the user holds that flags lacks are lifted around it and pressed
    /// again after, the missing ones pressed around it; every key marked as ours.
    bool postKey(xcb_keycode_t keycode, std::uint64_t flags);
    /// Releases the keys postKey pressed again for the user that are still down: the user may
    /// have let go of one in the moment before it was pressed again.
    void releaseRestored();

private:
    bool drainEvents();
    /// Sends the presses (true) and releases in order, each noted in the ledger first.
    bool send(const std::vector<std::pair<xcb_keycode_t, bool>>& sequence);
    /// postKey's work; the held keys it lifts and presses again are added to restoredKeys.
    bool postWith(xcb_keycode_t keycode, std::uint64_t flags, QSet<int>& restoredKeys);

    X11KeyLedger& m_ledger;
    X11PrimarySelection& m_primary;
    X11Connection m_connection;
    std::unique_ptr<X11Keymap> m_keymap;
    uint8_t m_xkbFirstEvent = 0;
    bool m_usable = false;
    QSet<int> m_restored;
};
