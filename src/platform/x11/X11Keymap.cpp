#include "X11Keymap.h"

// WORKAROUND: xcb/xkb.h names a struct member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

namespace {

constexpr uint16_t realModifiers = 0xff;
// Core event states carry the effective layout in bits 13 and 14.
constexpr int layoutShift = 13;
constexpr uint16_t layoutBits = 0x3;

}  // namespace

bool X11Keymap::setUp(xcb_connection_t* connection, bool stateEvents, uint8_t* firstEvent) {
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, firstEvent, nullptr)) {
        return false;
    }
    uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    if (stateEvents) {
        events |= XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    }
    constexpr uint16_t allMapParts = 0xff;
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, allMapParts,
                          allMapParts, nullptr);
    return true;
}

bool X11Keymap::isKeymapChange(const xcb_generic_event_t* event, uint8_t firstEvent) {
    if ((event->response_type & 0x7f) != firstEvent) {
        return false;
    }
    const uint8_t xkbType = reinterpret_cast<const uint8_t*>(event)[1];
    return xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY;
}

X11Keymap::X11Keymap(xcb_connection_t* connection)
    : m_connection(connection), m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    reload();
}

X11Keymap::~X11Keymap() {
    xkb_state_unref(m_translation);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

bool X11Keymap::reload() {
    const int32_t device = xkb_x11_get_core_keyboard_device_id(m_connection);
    if (!m_context || device < 0) {
        return false;
    }
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(m_context, m_connection, device,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        return false;
    }
    xkb_state_unref(m_translation);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_translation = xkb_state_new(m_keymap);
    computeRoles();
    return true;
}

void X11Keymap::computeRoles() {
    m_roles.fill(KeyRole::None);
    m_roleMasks.fill(0);
    m_numLockMask = 0;
    const xkb_keycode_t min = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(m_keymap), 8);
    const xkb_keycode_t max = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(m_keymap), 255);
    for (xkb_keycode_t keycode = min; keycode <= max; ++keycode) {
        xkb_state* scratch = xkb_state_new(m_keymap);
        xkb_state_update_key(scratch, keycode, XKB_KEY_DOWN);
        const KeyRole role = roleOfPressedKey(scratch);
        const auto mask = static_cast<uint16_t>(
            xkb_state_serialize_mods(scratch, static_cast<xkb_state_component>(
                                                  XKB_STATE_MODS_DEPRESSED |
                                                  XKB_STATE_MODS_LATCHED | XKB_STATE_MODS_LOCKED)) &
            realModifiers);
        m_roles[keycode] = role;
        m_roleMasks[static_cast<int>(role)] |= mask;
        if (xkb_state_key_get_one_sym(m_translation, keycode) == XKB_KEY_Num_Lock) {
            m_numLockMask |= mask;
        }
        xkb_state_unref(scratch);
    }
    m_roleMasks[static_cast<int>(KeyRole::None)] = 0;
}

uint16_t X11Keymap::maskOf(KeyRole role) const {
    return m_roleMasks[static_cast<int>(role)];
}

int X11Keymap::virtualKeyCode(xcb_keycode_t keycode) const {
    const xkb_keysym_t* syms = nullptr;
    const int count =
        m_keymap ? xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &syms) : 0;
    const xkb_keysym_t sym = count > 0 ? syms[0] : XKB_KEY_NoSymbol;
    return virtualKeyCodeOf(m_roles[keycode], sym, keycode);
}

std::uint64_t X11Keymap::flagsOfState(uint16_t state) const {
    std::uint64_t flags = 0;
    for (const KeyRole role :
         {KeyRole::Shift, KeyRole::Control, KeyRole::Alt, KeyRole::Super, KeyRole::CapsLock}) {
        if ((state & maskOf(role)) != 0) {
            flags |= flagOf(role);
        }
    }
    return flags;
}

QString X11Keymap::characters(xcb_keycode_t keycode, uint16_t state, xkb_keysym_t* keysym) const {
    if (!m_translation) {
        *keysym = XKB_KEY_NoSymbol;
        return {};
    }
    const uint16_t applied = XCB_MOD_MASK_SHIFT | maskOf(KeyRole::Level3);
    const uint16_t locks = XCB_MOD_MASK_LOCK | m_numLockMask;
    const auto layout = static_cast<xkb_layout_index_t>((state >> layoutShift) & layoutBits);
    xkb_state_update_mask(m_translation, state & applied, 0, state & locks, 0, 0, layout);
    *keysym = xkb_state_key_get_one_sym(m_translation, keycode);
    char buffer[64] = {};
    xkb_state_key_get_utf8(m_translation, keycode, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

xcb_keycode_t X11Keymap::keycodeFor(xkb_keysym_t keysym) const {
    if (!m_keymap) {
        return 0;
    }
    const xkb_keycode_t min = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(m_keymap), 8);
    const xkb_keycode_t max = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(m_keymap), 255);
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(m_keymap);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        for (xkb_keycode_t keycode = min; keycode <= max; ++keycode) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(m_keymap, keycode, layout, 0, &syms);
            if (count > 0 && syms[0] == keysym) {
                return static_cast<xcb_keycode_t>(keycode);
            }
        }
    }
    return 0;
}

xcb_keycode_t X11Keymap::keycodeForRole(KeyRole role, xkb_keysym_t preferred) const {
    const xcb_keycode_t exact = keycodeFor(preferred);
    if (exact != 0 && m_roles[exact] == role) {
        return exact;
    }
    for (int keycode = 8; keycode < 256; ++keycode) {
        if (m_roles[keycode] == role) {
            return static_cast<xcb_keycode_t>(keycode);
        }
    }
    return 0;
}
