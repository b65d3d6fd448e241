#include "X11RawInputThread.h"

#include <xcb/xinput.h>

// WORKAROUND: xcb/xkb.h names a struct member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "X11KeyLedger.h"
#include "X11Keymap.h"

namespace {

// The legacy buttons 4 to 7 are the scroll wheel's steps.
constexpr int firstScrollButton = 4;
constexpr int lastScrollButton = 7;

}  // namespace

X11RawInputThread::X11RawInputThread(X11KeyLedger& ledger, Sink sink, QObject* parent)
    : X11EventThread(parent), m_ledger(ledger), m_sink(std::move(sink)) {
    if (!isConnected()) {
        return;
    }
    m_watching = selectEvents();
    if (m_watching) {
        start();
    }
}

X11RawInputThread::~X11RawInputThread() {
    finish();
}

bool X11RawInputThread::selectEvents() {
    xcb_connection_t* c = connection().get();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present) {
        return false;
    }
    m_xinputOpcode = xinput->major_opcode;
    // WORKAROUND: a client that announces XInput 2.0 gets no raw events while another
    // client grabs the keyboard; 2.1 and later keep them coming.
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2 ||
        (version->major_version == 2 && version->minor_version < 1)) {
        return false;
    }
    if (!X11Keymap::setUp(c, false, &m_xkbFirstEvent)) {
        return false;
    }
    m_keymap = std::make_unique<X11Keymap>(c);
    if (!m_keymap->isValid()) {
        return false;
    }

    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } raw{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
          XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE},
        hierarchy{{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_HIERARCHY};
    xcb_input_xi_select_events(c, connection().root(), 1, &raw.head);
    xcb_input_xi_select_events(c, connection().root(), 1, &hierarchy.head);

    XcbReply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    m_capsLocked = state && (state->lockedMods & m_keymap->maskOf(KeyRole::CapsLock)) != 0;
    findXTestKeyboards();
    connection().sync();
    return true;
}

void X11RawInputThread::findXTestKeyboards() {
    xcb_connection_t* c = connection().get();
    XcbReply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
        c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    m_xtestKeyboards.clear();
    if (!reply) {
        return;
    }
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem > 0;
         xcb_input_xi_device_info_next(&it)) {
        const QByteArray name(xcb_input_xi_device_info_name(it.data), it.data->name_len);
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD &&
            name.endsWith("XTEST keyboard")) {
            m_xtestKeyboards.insert(it.data->deviceid);
        }
    }
}

void X11RawInputThread::handleEvent(const xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7f;
    if (X11Keymap::isKeymapChange(event, m_xkbFirstEvent)) {
        m_keymapChanged = true;  // reloaded once the burst of change events is over
        return;
    }
    if (type != XCB_GE_GENERIC) {
        return;
    }
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != m_xinputOpcode) {
        return;
    }
    switch (generic->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            reloadKeymapIfChanged();
            const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
            handleKey(static_cast<int>(raw->detail), raw->sourceid,
                      generic->event_type == XCB_INPUT_RAW_KEY_PRESS);
            break;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
            handleButton(static_cast<int>(raw->detail),
                         generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS);
            break;
        }
        case XCB_INPUT_HIERARCHY:
            findXTestKeyboards();
            break;
        default:
            break;
    }
}

void X11RawInputThread::queueDrained() {
    reloadKeymapIfChanged();
}

void X11RawInputThread::reloadKeymapIfChanged() {
    if (m_keymapChanged) {
        m_keymapChanged = false;
        m_keymap->reload();
    }
}

void X11RawInputThread::handleKey(int keycode, int sourceDevice, bool press) {
    if (keycode < 8 || keycode > 255) {
        return;
    }
    const auto key = static_cast<xcb_keycode_t>(keycode);
    InputEvent event;
    event.keyCode = m_keymap->virtualKeyCode(key);
    event.type = press ? InputEventType::KeyDown : InputEventType::KeyUp;

    // A physical keyboard's event is never ours, whatever the ledger says.
    const bool viaXTest = m_xtestKeyboards.isEmpty() || m_xtestKeyboards.contains(sourceDevice);
    if (viaXTest && m_ledger.takeIfOurs(keycode, press)) {
        // Our chord's keys: marked, and never a change of the user's modifiers.
        if (press) {
            m_ourKeys.insert(keycode);
        } else {
            m_ourKeys.remove(keycode);
        }
        event.modifierFlags = userFlags();
        for (const int ours : m_ourKeys) {
            event.modifierFlags |=
                X11Keymap::flagOf(m_keymap->role(static_cast<xcb_keycode_t>(ours)));
        }
        event.sourceUserData = KeyEventMarker::value;
        post(event);
        return;
    }

    // Raw events follow requests, not key state: xdotool releases a modifier twice.
    if (press ? m_userKeys.contains(keycode) : !m_userKeys.remove(keycode)) {
        return;
    }
    if (press) {
        m_userKeys.insert(keycode);
    }
    const KeyRole role = m_keymap->role(key);
    if (role != KeyRole::None) {
        if (role == KeyRole::CapsLock && press) {
            m_capsLocked = !m_capsLocked;
        }
        event.type = InputEventType::FlagsChanged;
    }
    event.modifierFlags = userFlags();
    post(event);
}

void X11RawInputThread::handleButton(int button, bool press) {
    InputEvent event;
    event.modifierFlags = userFlags();
    if (button >= firstScrollButton && button <= lastScrollButton) {
        if (!press) {
            return;
        }
        event.type = InputEventType::ScrollWheel;
    } else if (button == 1) {
        event.type = press ? InputEventType::LeftMouseDown : InputEventType::LeftMouseUp;
    } else if (button == 3) {
        event.type = press ? InputEventType::RightMouseDown : InputEventType::RightMouseUp;
    } else {
        event.type = press ? InputEventType::OtherMouseDown : InputEventType::OtherMouseUp;
    }
    post(event);
}

std::uint64_t X11RawInputThread::userFlags() const {
    std::uint64_t flags = m_capsLocked ? ModifierFlag::CapsLock : 0;
    for (const int keycode : m_userKeys) {
        const KeyRole role = m_keymap->role(static_cast<xcb_keycode_t>(keycode));
        if (role != KeyRole::CapsLock) {
            flags |= X11Keymap::flagOf(role);
        }
    }
    return flags;
}

void X11RawInputThread::post(const InputEvent& event) {
    // This object lives on the main thread, so the call runs there, in posting order.
    QMetaObject::invokeMethod(
        this, [this, event] { m_sink(event); }, Qt::QueuedConnection);
}
