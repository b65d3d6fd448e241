#pragma once

#include <QString>
#include <vector>

#include "platform/XkbKeyRoles.h"

// The names a keymap is built from; empty ones take xkbcommon's defaults (XKB_DEFAULT_LAYOUT
// and the like from the environment, then the system's).
struct XkbNames {
    QString layout;
    QString variant;
    QString options;
};

// The keymap of evdev keys through xkbcommon (keycode = evdev code + 8) and one key state for
// all keyboards together: key roles, virtual key codes, and what a key types in that state.
class EvdevKeymap {
public:
    /// Evdev numbers keys from 0, xkb from 8 (the X11 keycodes xkeyboard-config names).
    static constexpr int keycodeOffset = 8;

    explicit EvdevKeymap(const XkbNames& names = {});
    ~EvdevKeymap();
    EvdevKeymap(const EvdevKeymap&) = delete;
    EvdevKeymap& operator=(const EvdevKeymap&) = delete;

    /// True when the keymap compiled.
    bool isValid() const { return m_keymap != nullptr; }
    /// The modifier role of an evdev key.
    KeyRole role(int code) const;
    /// The virtual key code of InputEvent for an evdev key.
    int virtualKeyCode(int code) const;

    /// Presses or releases an evdev key on the state (once, whichever keyboard holds it).
    void updateKey(int code, bool down);
    /// Sets Caps Lock and Num Lock as a keyboard's lights show them.
    void setLocks(bool capsLock, bool numLock);
    /// True while Caps Lock is locked.
    bool isCapsLocked() const;
    /// What the key types in the state with Shift, Caps Lock, Num Lock and AltGr applied and
    /// Control, Alt and Super ignored.
    QString characters(int code) const;

private:
    void computeRoles();

    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    xkb_state* m_translation = nullptr;
    std::vector<KeyRole> m_roles;  // by xkb keycode
    xkb_mod_mask_t m_appliedMask = 0;
    xkb_mod_mask_t m_capsMask = 0;
    xkb_mod_mask_t m_numMask = 0;
};
