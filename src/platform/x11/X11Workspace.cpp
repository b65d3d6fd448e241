/*
 * Tracks which application owns the focused X window, and answers focus and work-area queries for
 * callers. Two connections split the work. m_events gets root property and focus events, plus
 * focus events from the watched window, and a socket notifier drives readEvents and then
 * checkFocus. m_queries answers callers synchronously and drops any events that reach it.
 * checkFocus moves the focus watch with watchFocusOf before comparing the window's owner with
 * m_frontmost, so applicationActivated fires only on a real change.
 */
#include "X11Workspace.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <cstring>

#include "X11ApplicationIdentity.h"
#include "X11FocusedWindow.h"

X11Workspace::X11Workspace(QObject* parent) : QtWorkspace(parent) {
    // If either connection failed, no notifier is created, so no events are ever read and
    // m_frontmost never changes.
    if (!m_events.isValid() || !m_queries.isValid()) {
        return;
    }
    m_activeWindowAtom = m_events.atom("_NET_ACTIVE_WINDOW");
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;
    // Root property changes carry the _NET_ACTIVE_WINDOW updates that readEvents looks for; root
    // focus changes are the other trigger.
    xcb_change_window_attributes(m_events.get(), m_events.root(), XCB_CW_EVENT_MASK, &rootEvents);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_events.get()),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11Workspace::readEvents);
    // The first check sets m_frontmost and the watched window; discardEvents then drops the events
    // that arrived meanwhile, since that check already reflects them.
    checkFocus();
    m_events.discardEvents();
}

X11Workspace::~X11Workspace() = default;

void X11Workspace::readEvents() {
    // Checking the focus sends requests whose replies may bring more events: read to the end.
    for (;;) {
        bool relevant = false;
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_events.get())) {
            any = true;
            // The top bit of response_type marks events sent by another client; masking it lets
            // those count too.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
                relevant = true;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                relevant = relevant || property->atom == m_activeWindowAtom;
            }
            // xcb_poll_for_event hands each event to the caller, who must free it.
            std::free(event);
        }
        // A pass that read nothing ends the loop; one that read only irrelevant events goes round
        // again without checking the focus.
        if (!any) {
            return;
        }
        if (relevant) {
            checkFocus();
        }
    }
}

void X11Workspace::checkFocus() {
    const std::optional<X11FocusedWindow> window = X11FocusedWindow::find(m_events);
    // The watch follows the focus even when the owning application stays the same, so focus
    // leaving the new window is still reported.
    watchFocusOf(window ? window->window : XCB_NONE);
    if (!window) {
        return;  // a moment without focus during a switch is not a change
    }
    const RunningApplication application = X11ApplicationIdentity::of(m_events, *window, m_entries);
    // Focus moving between two windows of one application ends here without a signal.
    if (m_frontmost != application) {
        m_frontmost = application;
        emit applicationActivated(application);
    }
}

void X11Workspace::watchFocusOf(xcb_window_t window) {
    if (window == m_watched) {
        return;
    }
    // Focus leaving this window or anything inside it shows up here.
    const uint32_t none = 0;
    const uint32_t focus = XCB_EVENT_MASK_FOCUS_CHANGE;
    if (m_watched != XCB_NONE) {
        // Writing an empty mask removes only this connection's interest in the old window.
        xcb_change_window_attributes(m_events.get(), m_watched, XCB_CW_EVENT_MASK, &none);
    }
    if (window != XCB_NONE) {
        xcb_change_window_attributes(m_events.get(), window, XCB_CW_EVENT_MASK, &focus);
    }
    // xcb only buffers these requests and no reply is awaited here, so the flush is what sends
    // them.
    xcb_flush(m_events.get());
    m_watched = window;
}

std::optional<quint64> X11Workspace::focusedWindow() const {
    if (!m_queries.isValid()) {
        return std::nullopt;
    }
    const std::optional<X11FocusedWindow> window = X11FocusedWindow::find(m_queries);
    // This connection has no notifier, so events it receives would otherwise pile up unread.
    m_queries.discardEvents();
    return window ? std::optional<quint64>(window->window) : std::nullopt;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
    if (!m_queries.isValid()) {
        return std::nullopt;
    }
    const std::optional<X11FocusedWindow> window = X11FocusedWindow::find(m_queries);
    std::optional<RunningApplication> application;
    if (window) {
        application = X11ApplicationIdentity::of(m_queries, *window, m_entries);
    }
    m_queries.discardEvents();
    return application;
}

QList<QRectF> X11Workspace::visibleFrames() const {
    QList<QRectF> frames = screenFrames();
    // A window manager that died leaves its last work area behind.
    if (!m_queries.isValid() || !X11FocusedWindow::windowManagerRunning(m_queries)) {
        return frames;
    }
    const auto areas = m_queries.property(m_queries.root(), m_queries.atom("_NET_WORKAREA"));
    const auto desktop =
        m_queries.cardinal(m_queries.root(), m_queries.atom("_NET_CURRENT_DESKTOP"));
    m_queries.discardEvents();
    // Each desktop takes four 32-bit values (x, y, width, height): desktop 2 starts at byte 2·4·4
    // = 32. With no current desktop, desktop 0 is used.
    const qsizetype offset = qsizetype(desktop.value_or(0)) * 4 * qsizetype(sizeof(quint32));
    if (!areas || areas->size() < offset + 4 * qsizetype(sizeof(quint32))) {
        return frames;
    }
    quint32 v[4];
    // Copying into an array avoids reading quint32 values from a possibly unaligned byte position.
    std::memcpy(v, areas->constData() + offset, sizeof v);
    // The window manager counts the display's pixels.
    const QRectF device = fromDevicePixels(QRectF(v[0], v[1], v[2], v[3]));
    // In y-up coordinates the rectangle's y is its low edge, which is the flipped device bottom.
    const QRectF area(device.x(), flipY(device.bottom()), device.width(), device.height());
    for (QRectF& frame : frames) {
        const QRectF visible = frame.intersected(area);
        // A screen the work area does not reach keeps its whole frame instead of becoming empty.
        if (!visible.isEmpty()) {
            frame = visible;
        }
    }
    return frames;
}
