#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/KeySynthesizer.h"

class WaylandConnection;
struct xkb_keymap;
struct xkb_state;
struct zwp_virtual_keyboard_v1;

// Posts keys through a virtual keyboard of our own (wlroots compositors). Its keymap is
// uploaded once at start, long before the first key: a keyboard's first key may otherwise
// arrive before the compositor has taken its keymap. The keyboard has modifiers of its own, so
// a modifier the user holds is not part of the chord the application sees. Main thread.
class WaylandKeySynthesizer : public KeySynthesizer {
public:
    /// focusedAppId names the application that will receive a chord.
    WaylandKeySynthesizer(WaylandConnection& connection, std::function<QString()> focusedAppId);
    ~WaylandKeySynthesizer() override;
    WaylandKeySynthesizer(const WaylandKeySynthesizer&) = delete;
    WaylandKeySynthesizer& operator=(const WaylandKeySynthesizer&) = delete;

    /// True when the compositor gave us a virtual keyboard and took its keymap.
    bool isUsable() const { return m_keyboard != nullptr; }
    bool postChord(Chord chord) override;
    /// Presses or releases the key of an xkb key symbol of a US layout, modifiers included;
    /// false when there is no such key. Goes out at once.
    bool postKey(unsigned keysym, bool down);

private:
    bool uploadKeymap();
    bool key(unsigned keysym, bool down);

    WaylandConnection& m_connection;
    std::function<QString()> m_focusedAppId;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> m_keymap;
    std::unique_ptr<xkb_state, void (*)(xkb_state*)> m_state;
};
