/*
 * Keeps monitors in a list tagged with an id and with whether they are local. A subscription
 * removes its entry by id. deliver first collects the ids of matching entries and then looks each
 * one up again. As a result, a monitor removed by an earlier handler is skipped, and one added
 * during delivery only sees later events.
 */
#include "SimEventMonitor.h"

#include <vector>

Subscription SimEventMonitor::addGlobalMonitor(EventMask mask, Handler handler) {
    return add(false, mask, std::move(handler));
}

Subscription SimEventMonitor::addLocalMonitor(EventMask mask, Handler handler) {
    return add(true, mask, std::move(handler));
}

Subscription SimEventMonitor::add(bool local, EventMask mask, Handler handler) {
    const int id = ++m_nextId;
    m_entries.push_back(Entry{id, local, mask, std::move(handler)});
    return Subscription([this, id] {
        std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
    });
}

void SimEventMonitor::deliver(const InputEvent& event, bool local) {
    const EventMask bit = eventMaskBit(event.type);
    std::vector<int> ids;  // handlers may add or remove monitors while we deliver
    for (const auto& entry : m_entries) {
        if (entry.local == local && (entry.mask & bit) != 0) {
            ids.push_back(entry.id);
        }
    }
    for (int id : ids) {
        for (const auto& entry : m_entries) {
            if (entry.id == id) {
                // The handler is copied so that it survives if it removes its own entry.
                auto handler = entry.handler;
                handler(event);
                break;
            }
        }
    }
}
