#pragma once

#include <list>

#include "EventMonitor.h"

// The global and local monitors of an EventMonitor backend, and their delivery.
class MonitorList {
public:
    /// Registers a handler; the subscription must not outlive this list.
    Subscription add(bool local, EventMask mask, EventMonitor::Handler handler);
    /// Calls the local or the global handlers whose mask has the event's type, in the order
    /// they were added; handlers may add or remove monitors meanwhile.
    void deliver(const InputEvent& event, bool local) const;

private:
    struct Entry {
        int id;
        bool local;
        EventMask mask;
        EventMonitor::Handler handler;
    };
    int m_nextId = 0;
    std::list<Entry> m_entries;
};
