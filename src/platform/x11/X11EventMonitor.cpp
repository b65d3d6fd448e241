#include "X11EventMonitor.h"

#include <QCursor>
#include <QGuiApplication>
#include <vector>

#include "X11RawInputThread.h"

X11EventMonitor::X11EventMonitor(X11KeyLedger& ledger)
    : m_thread(std::make_unique<X11RawInputThread>(
          ledger, [this](const InputEvent& event) { deliver(event); })) {}

X11EventMonitor::~X11EventMonitor() = default;

bool X11EventMonitor::isWatching() const {
    return m_thread->isWatching();
}

Subscription X11EventMonitor::addGlobalMonitor(EventMask mask, Handler handler) {
    return add(false, mask, std::move(handler));
}

Subscription X11EventMonitor::addLocalMonitor(EventMask mask, Handler handler) {
    return add(true, mask, std::move(handler));
}

Subscription X11EventMonitor::add(bool local, EventMask mask, Handler handler) {
    const int id = ++m_nextId;
    m_entries.push_back(Entry{id, local, mask, std::move(handler)});
    return Subscription([this, id] {
        std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
    });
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
    const bool local = isForOurWindows(event);
    const EventMask bit = eventMaskBit(event.type);
    std::vector<int> ids;  // handlers may add or remove monitors while we deliver
    for (const Entry& entry : m_entries) {
        if (entry.local == local && (entry.mask & bit) != 0) {
            ids.push_back(entry.id);
        }
    }
    for (const int id : ids) {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [id](const Entry& entry) { return entry.id == id; });
        if (it != m_entries.end()) {
            Handler handler = it->handler;
            handler(event);
        }
    }
}
