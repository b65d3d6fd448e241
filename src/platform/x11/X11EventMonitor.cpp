#include "X11EventMonitor.h"

#include <QCursor>
#include <QGuiApplication>

#include "X11RawInputThread.h"

X11EventMonitor::X11EventMonitor(X11KeyLedger& ledger)
    : m_thread(std::make_unique<X11RawInputThread>(
          ledger, [this](const InputEvent& event) { deliver(event); })) {}

X11EventMonitor::~X11EventMonitor() = default;

bool X11EventMonitor::isWatching() const {
    return m_thread->isWatching();
}

Subscription X11EventMonitor::addGlobalMonitor(EventMask mask, Handler handler) {
    return m_monitors.add(false, mask, std::move(handler));
}

Subscription X11EventMonitor::addLocalMonitor(EventMask mask, Handler handler) {
    return m_monitors.add(true, mask, std::move(handler));
}

bool X11EventMonitor::isForOurWindows(const InputEvent& event) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return false;
    }
    switch (event.type) {
        case InputEventType::KeyDown:
        case InputEventType::KeyUp:
        case InputEventType::FlagsChanged:
            return QGuiApplication::focusWindow() != nullptr;
        default:
            return QGuiApplication::topLevelAt(QCursor::pos()) != nullptr;
    }
}

void X11EventMonitor::deliver(const InputEvent& event) {
    m_monitors.deliver(event, isForOurWindows(event));
}
