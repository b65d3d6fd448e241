#pragma once

#include <xkbcommon/xkbcommon.h>

#include <QByteArray>
#include <optional>
#include <vector>

#include "X11Keymap.h"
#include "platform/KeySynthesizer.h"

// The keys of a paste or copy chord fit for a window, chosen by its WM_CLASS class.
struct X11Chord {
    std::vector<KeyRole> modifiers;
    xkb_keysym_t key = XKB_KEY_NoSymbol;
    /// Shift+Insert pastes PRIMARY, so PRIMARY must hold the clipboard's contents.
    bool pastesPrimary = false;
};

// Ctrl+V and Ctrl+C in general; Ctrl+Shift+V and Ctrl+Shift+C in terminal emulators that
// bind them; Shift+Insert in xterm, which has no clipboard chord and where Ctrl+C would
// interrupt the running program.
class X11ChordChoice {
public:
    /// The chord for a window class, or none when the window has no safe one.
    static std::optional<X11Chord> choose(KeySynthesizer::Chord chord,
                                          const QByteArray& windowClass);
};
