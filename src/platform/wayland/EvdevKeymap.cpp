#include "EvdevKeymap.h"

#include <QByteArray>

namespace {

constexpr auto allMods = static_cast<xkb_state_component>(
    XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED | XKB_STATE_MODS_LOCKED);

xkb_mod_mask_t maskOfMod(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << index;
}

}  // namespace

EvdevKeymap::EvdevKeymap(const XkbNames& names) : m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (!m_context) {
        return;
    }
    const QByteArray layout = names.layout.toUtf8();
    const QByteArray variant = names.variant.toUtf8();
    const QByteArray options = names.options.toUtf8();
    auto orDefault = [](const QByteArray& name) {
        return name.isEmpty() ? nullptr : name.data();
    };
    const xkb_rule_names rules{nullptr, nullptr, orDefault(layout), orDefault(variant),
                               orDefault(options)};
    m_keymap = xkb_keymap_new_from_names(m_context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!m_keymap) {
        return;
    }
    m_state = xkb_state_new(m_keymap);
    m_translation = xkb_state_new(m_keymap);
    computeRoles();
}

EvdevKeymap::~EvdevKeymap() {
    xkb_state_unref(m_translation);
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

void EvdevKeymap::computeRoles() {
    const xkb_keycode_t max = xkb_keymap_max_keycode(m_keymap);
    m_roles.assign(max + 1, KeyRole::None);
    xkb_mod_mask_t level3Mask = 0;
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(m_keymap); keycode <= max; ++keycode) {
        xkb_state* scratch = xkb_state_new(m_keymap);
        xkb_state_update_key(scratch, keycode, XKB_KEY_DOWN);
        const KeyRole role = roleOfPressedKey(scratch);
        m_roles[keycode] = role;
        const xkb_mod_mask_t mask = xkb_state_serialize_mods(scratch, allMods);
        if (role == KeyRole::Level3) {
            level3Mask |= mask;
        }
        if (xkb_state_key_get_one_sym(m_translation, keycode) == XKB_KEY_Num_Lock) {
            m_numMask |= mask;
        }
        xkb_state_unref(scratch);
    }
    m_appliedMask = maskOfMod(m_keymap, XKB_MOD_NAME_SHIFT) | level3Mask;
    m_capsMask = maskOfMod(m_keymap, XKB_MOD_NAME_CAPS);
}

KeyRole EvdevKeymap::role(int code) const {
    const auto keycode = static_cast<std::size_t>(code + keycodeOffset);
    return code >= 0 && keycode < m_roles.size() ? m_roles[keycode] : KeyRole::None;
}

int EvdevKeymap::virtualKeyCode(int code) const {
    const auto keycode = static_cast<xkb_keycode_t>(code + keycodeOffset);
    const xkb_keysym_t* syms = nullptr;
    const int count =
        m_keymap ? xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &syms) : 0;
    return virtualKeyCodeOf(role(code), count > 0 ? syms[0] : XKB_KEY_NoSymbol, keycode);
}

void EvdevKeymap::updateKey(int code, bool down) {
    if (m_state) {
        xkb_state_update_key(m_state, static_cast<xkb_keycode_t>(code + keycodeOffset),
                             down ? XKB_KEY_DOWN : XKB_KEY_UP);
    }
}

void EvdevKeymap::setLocks(bool capsLock, bool numLock) {
    if (!m_state) {
        return;
    }
    const xkb_mod_mask_t lockMask = m_capsMask | m_numMask;
    const xkb_mod_mask_t locked =
        (xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED) & ~lockMask) |
        (capsLock ? m_capsMask : 0) | (numLock ? m_numMask : 0);
    xkb_state_update_mask(m_state, xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED),
                          xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED), locked, 0, 0,
                          xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
}

bool EvdevKeymap::isCapsLocked() const {
    return m_state &&
           xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
}

QString EvdevKeymap::characters(int code) const {
    if (!m_state) {
        return {};
    }
    const xkb_mod_mask_t effective = xkb_state_serialize_mods(m_state, XKB_STATE_MODS_EFFECTIVE);
    xkb_state_update_mask(m_translation, effective & m_appliedMask, 0,
                          effective & (m_capsMask | m_numMask), 0, 0,
                          xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
    char buffer[64] = {};
    xkb_state_key_get_utf8(m_translation, static_cast<xkb_keycode_t>(code + keycodeOffset), buffer,
                           sizeof buffer);
    return QString::fromUtf8(buffer);
}
