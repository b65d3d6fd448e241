#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>

#include "InputEvent.h"

// What the xkbcommon backends (X11 and evdev) share about keys: a key's modifier role and
// the virtual key code of InputEvent it maps to. Header only: its users link xkbcommon.

// What a key does to the modifier state, found by pressing it on a scratch state of the
// keymap, so remaps count (Caps Lock as Control is Control; AltGr is Level3, not Alt).
enum class KeyRole : std::uint8_t { None, Shift, Control, Alt, Super, Level3, CapsLock };

/// The role of the one key pressed on a scratch state.
inline KeyRole roleOfPressedKey(xkb_state* state) {
    auto active = [state](const char* name) {
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    if (active(XKB_MOD_NAME_CTRL)) {
        return KeyRole::Control;
    }
    if (active(XKB_MOD_NAME_ALT)) {
        return KeyRole::Alt;
    }
    if (active(XKB_MOD_NAME_LOGO)) {
        return KeyRole::Super;
    }
    if (active(XKB_MOD_NAME_SHIFT)) {
        return KeyRole::Shift;
    }
    if (active(XKB_MOD_NAME_CAPS)) {
        return KeyRole::CapsLock;
    }
    if (active("Mod5") || active("Mod3")) {
        return KeyRole::Level3;
    }
    return KeyRole::None;
}

/// The flag a role adds to an event's modifier flags (none for Level3).
constexpr std::uint64_t modifierFlagOf(KeyRole role) {
    switch (role) {
        case KeyRole::Shift:
            return ModifierFlag::Shift;
        case KeyRole::Control:
            return ModifierFlag::Control;
        case KeyRole::Alt:
            return ModifierFlag::Alt;
        case KeyRole::Super:
            return ModifierFlag::Super;
        case KeyRole::CapsLock:
            return ModifierFlag::CapsLock;
        case KeyRole::Level3:
        case KeyRole::None:
            break;
    }
    return 0;
}

/// The virtual key code of a key from its role and its first-level key symbol; keys the
/// program does not name get a code of their own above the named ones.
constexpr int virtualKeyCodeOf(KeyRole role, xkb_keysym_t sym, xkb_keycode_t keycode) {
    switch (role) {
        case KeyRole::Alt:
            return sym == XKB_KEY_Alt_R ? KeyCode::RightAlt : KeyCode::Alt;
        case KeyRole::Control:
            return sym == XKB_KEY_Control_R ? KeyCode::RightControl : KeyCode::Control;
        case KeyRole::Shift:
            return sym == XKB_KEY_Shift_R ? KeyCode::RightShift : KeyCode::Shift;
        case KeyRole::Super:
            return KeyCode::Super;
        case KeyRole::CapsLock:
            return KeyCode::CapsLock;
        case KeyRole::Level3:
        case KeyRole::None:
            break;
    }
    constexpr int functionKeys[] = {KeyCode::F1, KeyCode::F2,  KeyCode::F3,  KeyCode::F4,
                                    KeyCode::F5, KeyCode::F6,  KeyCode::F7,  KeyCode::F8,
                                    KeyCode::F9, KeyCode::F10, KeyCode::F11, KeyCode::F12};
    constexpr int otherKeysBase = 0x100;
    switch (sym) {
        case XKB_KEY_Return:
            return KeyCode::Return;
        case XKB_KEY_KP_Enter:
            return KeyCode::KeypadEnter;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab:
            return KeyCode::Tab;
        case XKB_KEY_BackSpace:
            return KeyCode::Delete;
        case XKB_KEY_Escape:
            return KeyCode::Escape;
        case XKB_KEY_space:
            return KeyCode::Space;
        case XKB_KEY_grave:
            return KeyCode::Grave;
        default:
            if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) {
                return functionKeys[sym - XKB_KEY_F1];
            }
            return otherKeysBase + static_cast<int>(keycode);
    }
}
