/*
 * Stores the global and local monitors of an EventMonitor backend under rising ids and delivers
 * each event to the handlers whose side and mask match. Removal goes through the Subscription that
 * add returns.
 */
#include "MonitorList.h"

#include <algorithm>
#include <vector>

Subscription MonitorList::add(bool local, EventMask mask, EventMonitor::Handler handler) {
    const int id = ++m_nextId;
    m_entries.push_back(Entry{id, local, mask, std::move(handler)});
    return Subscription([this, id] {
        std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
    });
}

void MonitorList::deliver(const InputEvent& event, bool local) const {
    const EventMask bit = eventMaskBit(event.type);
    std::vector<int> ids;
    for (const Entry& entry : m_entries) {
        if (entry.local == local && (entry.mask & bit) != 0) {
            ids.push_back(entry.id);
        }
    }
    // Each id is looked up again, so a monitor that an earlier handler removed is skipped. One
    // added during delivery is not in ids, so it first hears the next event.
    for (const int id : ids) {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [id](const Entry& entry) { return entry.id == id; });
        if (it != m_entries.end()) {
            // A copy: the handler may remove its own monitor.
            const EventMonitor::Handler handler = it->handler;
            handler(event);
        }
    }
}
