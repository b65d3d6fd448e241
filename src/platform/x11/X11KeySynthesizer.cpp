#include "X11KeySynthesizer.h"

#include <xcb/xtest.h>

#include "X11ChordChoice.h"
#include "X11FocusedWindow.h"
#include "X11KeyLedger.h"
#include "X11Keymap.h"
#include "X11PrimarySelection.h"
#include "platform/Log.h"

X11KeySynthesizer::X11KeySynthesizer(X11KeyLedger& ledger, X11PrimarySelection& primary)
    : m_ledger(ledger), m_primary(primary) {
    if (!m_connection.isValid()) {
        return;
    }
    xcb_connection_t* c = m_connection.get();
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xtest || !xtest->present || !X11Keymap::setUp(c, true, &m_xkbFirstEvent)) {
        return;
    }
    m_keymap = std::make_unique<X11Keymap>(c);
    m_usable = m_keymap->isValid();
}

X11KeySynthesizer::~X11KeySynthesizer() = default;

bool X11KeySynthesizer::postChord(Chord chord) {
    if (!m_usable) {
        return false;
    }
    drainEvents();
    const std::optional<X11FocusedWindow> target = X11FocusedWindow::find(m_connection);
    const std::optional<X11Chord> keys =
        X11ChordChoice::choose(chord, target ? target->className : QByteArray());
    if (!keys) {
        qCInfo(logKeys) << "no chord is safe for the focused window";
        return false;
    }
    const xcb_keycode_t key = m_keymap->keycodeFor(keys->key);
    if (key == 0) {
        return false;
    }
    std::uint64_t flags = 0;
    for (const KeyRole role : keys->modifiers) {
        flags |= X11Keymap::flagOf(role);
    }
    if (keys->pastesPrimary && !m_primary.lendClipboard()) {
        return false;
    }
    // A modifier still down here (Shift, or one pressed a moment ago) is lifted around the
    // chord in the same batch, so it cannot turn the paste into another shortcut.
    QSet<int> restored;
    return postWith(key, flags, restored);
}

bool X11KeySynthesizer::postKey(xcb_keycode_t keycode, std::uint64_t flags) {
    if (!m_usable) {
        return false;
    }
    drainEvents();
    return postWith(keycode, flags, m_restored);
}

bool X11KeySynthesizer::postWith(xcb_keycode_t keycode, std::uint64_t flags,
                                 QSet<int>& restoredKeys) {
    struct Modifier {
        KeyRole role;
        xkb_keysym_t preferred;
    };
    static constexpr Modifier modifiers[] = {
        {KeyRole::Alt, XKB_KEY_Alt_L},
        {KeyRole::Control, XKB_KEY_Control_L},
        {KeyRole::Shift, XKB_KEY_Shift_L},
        {KeyRole::Super, XKB_KEY_Super_L},
    };
    const QSet<int> down = m_connection.keysDown();
    std::vector<std::pair<xcb_keycode_t, bool>> before;
    std::vector<std::pair<xcb_keycode_t, bool>> after;
    QSet<int> restored;
    for (const Modifier& modifier : modifiers) {
        std::vector<xcb_keycode_t> held;
        for (const int key : down) {
            if (m_keymap->role(static_cast<xcb_keycode_t>(key)) == modifier.role) {
                held.push_back(static_cast<xcb_keycode_t>(key));
            }
        }
        const bool wanted = (flags & X11Keymap::flagOf(modifier.role)) != 0;
        if (wanted && held.empty()) {
            const xcb_keycode_t key = m_keymap->keycodeForRole(modifier.role, modifier.preferred);
            if (key == 0) {
                return false;
            }
            before.emplace_back(key, true);
            after.emplace_back(key, false);
        } else if (!wanted) {
            for (const xcb_keycode_t key : held) {
                before.emplace_back(key, false);
                after.emplace_back(key, true);
                restored.insert(key);
            }
        }
    }
    std::vector<std::pair<xcb_keycode_t, bool>> sequence = before;
    sequence.emplace_back(keycode, true);
    sequence.emplace_back(keycode, false);
    sequence.insert(sequence.end(), after.rbegin(), after.rend());
    restoredKeys.unite(restored);
    return send(sequence);
}

void X11KeySynthesizer::releaseRestored() {
    if (!m_usable || m_restored.isEmpty()) {
        return;
    }
    std::vector<std::pair<xcb_keycode_t, bool>> releases;
    const QSet<int> down = m_connection.keysDown();
    for (const int key : std::exchange(m_restored, {})) {
        if (down.contains(key)) {
            releases.emplace_back(static_cast<xcb_keycode_t>(key), false);
        }
    }
    if (!releases.empty()) {
        qCInfo(logKeys) << "released a modifier the user had let go of";
        send(releases);
    }
}

bool X11KeySynthesizer::send(const std::vector<std::pair<xcb_keycode_t, bool>>& sequence) {
    xcb_connection_t* c = m_connection.get();
    for (const auto& [keycode, press] : sequence) {
        m_ledger.expect(keycode, press);  // noted before the server can send its event
    }
    for (const auto& [keycode, press] : sequence) {
        xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    }
    m_connection.sync();
    if (xcb_connection_has_error(c)) {
        m_ledger.clear();
        return false;
    }
    return true;
}

bool X11KeySynthesizer::drainEvents() {
    bool any = false;
    bool keymapChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection.get())) {
        any = true;
        keymapChanged = keymapChanged || X11Keymap::isKeymapChange(event, m_xkbFirstEvent);
        std::free(event);
    }
    if (keymapChanged) {
        m_keymap->reload();
    }
    return any;
}
