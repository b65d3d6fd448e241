#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/KeySynthesizer.h"

class WaylandConnection;
struct zwp_virtual_keyboard_v1;

// Posts paste and copy chords through a virtual keyboard of our own (wlroots compositors).
// Its keymap is uploaded once at start, long before the first chord: a keyboard's first key
// may otherwise arrive before the compositor has taken its keymap. The keyboard has modifiers
// of its own, so a modifier the user holds is not part of the chord the application sees.
// Main thread.
class WaylandKeySynthesizer : public KeySynthesizer {
public:
    /// focusedAppId names the application that will receive the chord.
    WaylandKeySynthesizer(WaylandConnection& connection, std::function<QString()> focusedAppId);
    ~WaylandKeySynthesizer() override;
    WaylandKeySynthesizer(const WaylandKeySynthesizer&) = delete;
    WaylandKeySynthesizer& operator=(const WaylandKeySynthesizer&) = delete;

    /// True when the compositor gave us a virtual keyboard and took its keymap.
    bool isUsable() const { return m_keyboard != nullptr; }
    bool postChord(Chord chord) override;

private:
    bool uploadKeymap();
    void key(uint32_t keycode, bool down);

    WaylandConnection& m_connection;
    std::function<QString()> m_focusedAppId;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    // Evdev codes in our keymap, and its modifier masks.
    uint32_t m_control = 0;
    uint32_t m_shift = 0;
    uint32_t m_v = 0;
    uint32_t m_c = 0;
    uint32_t m_controlMask = 0;
    uint32_t m_shiftMask = 0;
};
