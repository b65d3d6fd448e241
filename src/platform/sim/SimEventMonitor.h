#pragma once

#include <list>

#include "platform/EventMonitor.h"

// Monitors of the simulated desktop; SimDesktop decides whether an event is global or local.
class SimEventMonitor : public EventMonitor {
public:
    Subscription addGlobalMonitor(EventMask mask, Handler handler) override;
    Subscription addLocalMonitor(EventMask mask, Handler handler) override;

    /// Hands an event to every monitor of its kind whose mask includes it, in install order.
    void deliver(const InputEvent& event, bool local);
    /// Number of installed monitors.
    int monitorCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        int id;
        bool local;
        EventMask mask;
        Handler handler;
    };
    Subscription add(bool local, EventMask mask, Handler handler);

    int m_nextId = 0;
    std::list<Entry> m_entries;
};
