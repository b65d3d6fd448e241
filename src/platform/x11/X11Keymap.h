#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/XkbKeyRoles.h"

// The server's keymap through xkbcommon: key roles, our virtual key codes, characters and
// keycodes of key symbols. Reload it when the server reports a keymap change.
class X11Keymap {
public:
    /// Sets up XKB on the connection and selects keymap-change events, plus state changes
    /// when asked; false when the server has no usable XKB. firstEvent gets XKB's event base.
    static bool setUp(xcb_connection_t* connection, bool stateEvents, uint8_t* firstEvent);
    /// True when the event is an XKB keymap change (new keyboard or mapping).
    static bool isKeymapChange(const xcb_generic_event_t* event, uint8_t firstEvent);

    explicit X11Keymap(xcb_connection_t* connection);
    ~X11Keymap();
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    /// Loads the core keyboard's keymap again; false (keeping the old one) on failure.
    bool reload();
    /// True once a keymap was loaded.
    bool isValid() const { return m_keymap != nullptr; }

    /// The modifier role of a keycode.
    KeyRole role(xcb_keycode_t keycode) const { return m_roles[keycode]; }
    /// The flag a role adds to an event's modifier flags (none for Level3).
    static std::uint64_t flagOf(KeyRole role) { return modifierFlagOf(role); }
    /// The virtual key code of InputEvent for a keycode.
    int virtualKeyCode(xcb_keycode_t keycode) const;
    /// The modifier flags of a core event state (Caps Lock counts when locked).
    std::uint64_t flagsOfState(uint16_t state) const;
    /// The core modifier mask a role sets; 0 when no key has the role.
    uint16_t maskOf(KeyRole role) const;
    /// What the key types in a core event state with Shift, Caps Lock, Num Lock and AltGr
    /// applied and Control, Alt and Super ignored; keysym gets the key symbol.
    QString characters(xcb_keycode_t keycode, uint16_t state, xkb_keysym_t* keysym) const;
    /// A keycode whose first level is the key symbol, preferring the first layout; 0 if none.
    xcb_keycode_t keycodeFor(xkb_keysym_t keysym) const;
    /// A keycode with the role, preferring the given key symbol; 0 if none.
    xcb_keycode_t keycodeForRole(KeyRole role, xkb_keysym_t preferred) const;

private:
    void computeRoles();

    xcb_connection_t* m_connection;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_translation = nullptr;
    std::array<KeyRole, 256> m_roles{};
    std::array<uint16_t, 7> m_roleMasks{};
    uint16_t m_numLockMask = 0;
};
