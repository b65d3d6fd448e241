#include "X11GrabThread.h"

#include <QMutexLocker>
#include <atomic>
#include <cstdlib>

// WORKAROUND: xcb/xkb.h names a struct member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "X11Keymap.h"

namespace {

// The connection holding a grab, released at exit() by a handler registered once.
std::atomic<xcb_connection_t*> grabbingConnection{nullptr};

void releaseGrabAtExit() {
    if (xcb_connection_t* c = grabbingConnection.load()) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

}  // namespace

X11GrabThread::X11GrabThread(Sink keySink, std::function<void()> endSink, QObject* parent)
    : X11EventThread(parent), m_keySink(std::move(keySink)), m_endSink(std::move(endSink)) {
    if (!isConnected()) {
        return;
    }
    xcb_connection_t* c = connection().get();
    if (!X11Keymap::setUp(c, false, &m_xkbFirstEvent)) {
        return;
    }
    m_keymap = std::make_unique<X11Keymap>(c);
    if (!m_keymap->isValid()) {
        return;
    }
    // Autorepeat as repeated presses without fake releases, so a repeat can be told apart.
    xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                             XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                             XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
    connection().sync();
    static const bool releaseAtExit = std::atexit(releaseGrabAtExit) == 0;
    Q_UNUSED(releaseAtExit);
    m_usable = true;
    start();
}

X11GrabThread::~X11GrabThread() {
    ungrab();
    finish();
}

X11GrabThread::GrabResult X11GrabThread::grab() {
    if (!m_usable) {
        return GrabResult::Failed;
    }
    xcb_connection_t* c = connection().get();
    {
        QMutexLocker lock(&m_mutex);
        if (m_grabbed) {
            return GrabResult::Grabbed;
        }
        // Owner events off: every key goes to us, none to the focused window.
        const xcb_grab_keyboard_cookie_t cookie = xcb_grab_keyboard(
            c, 0, connection().root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(c, cookie, nullptr));
        if (!reply) {
            return GrabResult::Failed;
        }
        if (reply->status != XCB_GRAB_STATUS_SUCCESS) {
            return GrabResult::AlreadyGrabbed;
        }
        m_downAtStart = connection().keysDown();
        m_holding.clear();
        m_down.clear();
        for (const int keycode : m_downAtStart) {
            if (m_keymap->role(static_cast<xcb_keycode_t>(keycode)) != KeyRole::None) {
                m_holding.insert(keycode);
            }
        }
        if (m_holding.isEmpty()) {
            // Nothing held could end the grab: the hold that asked for it is already over.
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
            connection().sync();
            return GrabResult::NoKeyHeld;
        }
        m_grabbed = true;
        m_grabSequence = cookie.sequence;
        grabbingConnection = c;
    }
    wake();  // keys that arrived during our requests wait in the queue
    return GrabResult::Grabbed;
}

void X11GrabThread::ungrab() {
    QMutexLocker lock(&m_mutex);
    if (m_grabbed) {
        releaseGrabLocked();
        connection().sync();
    }
    wake();  // the sync may have queued the last grabbed keys: let them be read and dropped
}

bool X11GrabThread::isGrabbed() const {
    QMutexLocker lock(&m_mutex);
    return m_grabbed;
}

void X11GrabThread::releaseGrabLocked() {
    xcb_ungrab_keyboard(connection().get(), XCB_CURRENT_TIME);
    xcb_flush(connection().get());
    m_grabbed = false;
    grabbingConnection = nullptr;
}

void X11GrabThread::handleEvent(const xcb_generic_event_t* event) {
    if (X11Keymap::isKeymapChange(event, m_xkbFirstEvent)) {
        QMutexLocker lock(&m_mutex);
        m_keymap->reload();
        return;
    }
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        handleKey(key->detail, key->state, type == XCB_KEY_PRESS, key->sequence);
    }
}

void X11GrabThread::handleKey(xcb_keycode_t keycode, uint16_t state, bool press,
                              uint16_t sequence) {
    QMutexLocker lock(&m_mutex);
    // Events carry the low 16 bits of the last request the server had handled.
    const auto sinceGrab = static_cast<int16_t>(static_cast<uint16_t>(sequence - m_grabSequence));
    if (!m_grabbed || sinceGrab < 0) {
        return;
    }
    InputEvent event;
    event.type = press ? InputEventType::KeyDown : InputEventType::KeyUp;
    event.keyCode = m_keymap->virtualKeyCode(keycode);
    event.nativeKeyCode = keycode;
    event.modifierFlags = m_keymap->flagsOfState(state);
    if (m_downAtStart.contains(keycode)) {
        // WORKAROUND: a key held since before the grab sends its autorepeats and its
        // release to the grabber; typing them back would fill the field with copies.
        if (press) {
            return;
        }
        m_downAtStart.remove(keycode);
        post([this, event] { m_keySink(event); });
        if (m_holding.remove(keycode) && m_holding.isEmpty()) {
            // WORKAROUND: the grabbing client gets no raw events, so the end of the hold
            // is this grabbed release.
            releaseGrabLocked();
            post([this] { m_endSink(); });
        }
        return;
    }
    if (press) {
        event.isAutoRepeat = m_down.contains(keycode);
        m_down.insert(keycode);
        xkb_keysym_t keysym = XKB_KEY_NoSymbol;
        event.characters = m_keymap->characters(keycode, state, &keysym);
    } else {
        m_down.remove(keycode);
    }
    post([this, event] { m_keySink(event); });
}

void X11GrabThread::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}
