#include "WaylandKeySynthesizer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <QElapsedTimer>
#include <cstring>
#include <memory>

#include "WaylandChordChoice.h"
#include "WaylandConnection.h"
#include "platform/Log.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

// Evdev key codes are xkb key codes less 8.
constexpr uint32_t evdevOffset = 8;
constexpr uint32_t keyReleased = 0;
constexpr uint32_t keyPressed = 1;

struct XkbFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

// The first key code whose first level in the first layout is the symbol; 0 if none.
uint32_t keycodeOf(xkb_keymap* keymap, xkb_keysym_t wanted) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_keysym_t* symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &symbols) > 0 &&
            symbols[0] == wanted) {
            return code - evdevOffset;
        }
    }
    return 0;
}

uint32_t milliseconds() {
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return uint32_t(clock.elapsed());
}

}  // namespace

WaylandKeySynthesizer::WaylandKeySynthesizer(WaylandConnection& connection,
                                             std::function<QString()> focusedAppId)
    : m_connection(connection), m_focusedAppId(std::move(focusedAppId)) {
    if (!connection.virtualKeyboards() || !connection.seat()) {
        return;
    }
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        connection.virtualKeyboards(), connection.seat());
    if (!uploadKeymap() || !m_connection.roundtrip()) {
        qCWarning(logKeys) << "the virtual keyboard has no usable keymap";
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
        m_keyboard = nullptr;
    }
}

WaylandKeySynthesizer::~WaylandKeySynthesizer() {
    if (m_keyboard) {
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
        m_connection.flush();
    }
}

bool WaylandKeySynthesizer::uploadKeymap() {
    // A plain US keymap: it only has to name Control, Shift, V and C, whatever the user's
    // layout, and applications read our keys through it.
    std::unique_ptr<xkb_context, XkbFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    std::unique_ptr<xkb_keymap, XkbFree> keymap(
        context ? xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr);
    if (!keymap) {
        return false;
    }
    m_control = keycodeOf(keymap.get(), XKB_KEY_Control_L);
    m_shift = keycodeOf(keymap.get(), XKB_KEY_Shift_L);
    m_v = keycodeOf(keymap.get(), XKB_KEY_v);
    m_c = keycodeOf(keymap.get(), XKB_KEY_c);
    m_controlMask = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_CTRL);
    m_shiftMask = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
    if (!text || !m_control || !m_shift || !m_v || !m_c) {
        return false;
    }
    const size_t size = std::strlen(text.get()) + 1;
    const int fd = memfd_create("voxlin-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool written = true;
    for (size_t done = 0; written && done < size;) {
        const ssize_t count = ::write(fd, text.get() + done, size - done);
        written = count > 0;
        done += written ? size_t(count) : 0;
    }
    if (written) {
        zwp_virtual_keyboard_v1_keymap(m_keyboard, XKB_KEYMAP_FORMAT_TEXT_V1, fd, uint32_t(size));
    }
    ::close(fd);
    return written;
}

void WaylandKeySynthesizer::key(uint32_t keycode, bool down) {
    zwp_virtual_keyboard_v1_key(m_keyboard, milliseconds(), keycode,
                                down ? keyPressed : keyReleased);
}

bool WaylandKeySynthesizer::postChord(Chord chord) {
    if (!m_keyboard) {
        return false;
    }
    const WaylandChord keys = WaylandChordChoice::choose(chord, m_focusedAppId());
    const uint32_t letter = keys.key == XKB_KEY_v ? m_v : m_c;
    const uint32_t mods = m_controlMask | (keys.shift ? m_shiftMask : 0);
    key(m_control, true);
    if (keys.shift) {
        key(m_shift, true);
    }
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, mods, 0, 0, 0);
    key(letter, true);
    key(letter, false);
    if (keys.shift) {
        key(m_shift, false);
    }
    key(m_control, false);
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, 0, 0);
    m_connection.flush();
    return wl_display_get_error(m_connection.display()) == 0;
}
