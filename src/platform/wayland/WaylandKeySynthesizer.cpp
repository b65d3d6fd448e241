/*
 * Sends synthetic key presses through a virtual keyboard that the compositor creates for this
 * client. The constructor creates the keyboard, uploads a US keymap through a memfd and waits one
 * roundtrip. If any of that fails, it destroys the keyboard, and every later post returns false.
 * key() finds the key code for a symbol in that keymap, sends the press or release, and keeps the
 * modifiers in an xkb state so each key carries the current masks. postKey and postChord then
 * flush and report whether the display has a protocol error.
 */
#include "WaylandKeySynthesizer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <QElapsedTimer>
#include <cstring>

#include "WaylandChordChoice.h"
#include "WaylandConnection.h"
#include "platform/Log.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

// Evdev key codes are xkb key codes less 8.
constexpr uint32_t evdevOffset = 8;

// The first key code whose first level in the first layout is the symbol; 0 if none.
xkb_keycode_t keycodeOf(xkb_keymap* keymap, xkb_keysym_t wanted) {
    // Only level 0 of layout 0 is checked. A symbol reached only through Shift, such as a capital
    // letter in the US keymap, therefore finds no key, and 0 is returned.
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_keysym_t* symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &symbols) > 0 &&
            symbols[0] == wanted) {
            return code;
        }
    }
    return 0;
}

// One clock for the whole process, started on first use. The 32-bit cast wraps the timestamp after
// about 49.7 days (2^32 ms).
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
    : m_connection(connection),
      m_focusedAppId(std::move(focusedAppId)),
      m_keymap(nullptr, &xkb_keymap_unref),
      m_state(nullptr, &xkb_state_unref) {
    // Without the virtual keyboard manager or a seat, m_keyboard stays null: isUsable() is false
    // and both post methods return false at once.
    if (!connection.virtualKeyboards() || !connection.seat()) {
        return;
    }
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        connection.virtualKeyboards(), connection.seat());
    // The roundtrip makes the compositor take the keymap before any key can be posted. A failed
    // upload or a failed roundtrip both destroy the keyboard.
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
    // A plain US keymap: it only has to name the keys we post, whatever the user's layout, and
    // applications read our keys through it.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Rules evdev, model pc105 and layout us, with no variant and no options.
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    m_keymap.reset(context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr);
    xkb_context_unref(context);
    if (!m_keymap) {
        return false;
    }
    m_state.reset(xkb_state_new(m_keymap.get()));
    std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(m_keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
    if (!m_state || !text) {
        return false;
    }
    // The size counts the terminating NUL, and the keymap request announces that same size.
    const size_t size = std::strlen(text.get()) + 1;
    const int fd = memfd_create("voxlin-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool written = true;
    // Loops over partial writes. A zero or negative count stops the loop, and then no keymap
    // request is sent.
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

bool WaylandKeySynthesizer::key(unsigned keysym, bool down) {
    const xkb_keycode_t code = keycodeOf(m_keymap.get(), keysym);
    if (!code) {
        return false;
    }
    // An xkb key code is the evdev code plus 8, so xkb code 38 goes out as key 30.
    zwp_virtual_keyboard_v1_key(
        m_keyboard, milliseconds(), code - evdevOffset,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // The modifiers go with every key, as a real keyboard's do.
    xkb_state_update_key(m_state.get(), code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    // The state is updated after the key, so pressing Control and then a letter sends the letter
    // with Control in the depressed mask, and releasing Control clears it.
    zwp_virtual_keyboard_v1_modifiers(
        m_keyboard, xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(m_state.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    return true;
}

bool WaylandKeySynthesizer::postKey(unsigned keysym, bool down) {
    if (!m_keyboard || !key(keysym, down)) {
        return false;
    }
    m_connection.flush();
    // True only says the connection has no fatal protocol error after the flush, not that any
    // application received the key.
    return wl_display_get_error(m_connection.display()) == 0;
}

bool WaylandKeySynthesizer::postChord(Chord chord) {
    if (!m_keyboard) {
        return false;
    }
    // The strokes depend on the application focused at this call. key()'s result is not checked: a
    // stroke with no key in the US keymap is left out, and the chord still reports success when
    // the display has no error.
    for (const auto& [keysym, down] : WaylandChordChoice::strokes(chord, m_focusedAppId())) {
        key(keysym, down);
    }
    m_connection.flush();
    return wl_display_get_error(m_connection.display()) == 0;
}
