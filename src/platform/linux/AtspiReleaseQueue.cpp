/*
 * Collects AtspiAccessible references under a mutex from any thread, ignoring nulls; drain swaps
 * the list out and unrefs each one outside the lock.
 */
#include <atspi/atspi.h>

#include "AtspiReleaseQueue.h"

void AtspiReleaseQueue::push(AtspiAccessible* accessible) {
    if (!accessible) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_pending.push_back(accessible);
}

void AtspiReleaseQueue::drain() {
    std::vector<AtspiAccessible*> pending;
    {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
    }
    for (AtspiAccessible* accessible : pending) {
        g_object_unref(accessible);
    }
}
