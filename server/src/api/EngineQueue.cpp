/*
 * Admits engine jobs to a thread pool only while the count of queued and running jobs stays below
 * workers plus capacity.
 */
#include "api/EngineQueue.h"

EngineQueue::EngineQueue(int workers, int capacity) : m_limit(workers + capacity) {
    m_pool.setMaxThreadCount(workers);
    // Engines keep per-thread state (a decoder per worker): their threads stay.
    m_pool.setExpiryTimeout(-1);
}

EngineQueue::~EngineQueue() {
    m_pool.waitForDone();
}

bool EngineQueue::submit(std::function<void()> job) {
    // The slot is reserved first and released on refusal. For example, with 2 workers and capacity
    // 3 the limit is 5, so a sixth job that arrives while five are still held sees 5 and is
    // refused.
    if (m_load.fetchAndAddOrdered(1) >= m_limit) {
        m_load.fetchAndAddOrdered(-1);
        return false;
    }
    m_pool.start([this, job = std::move(job)] {
        job();
        m_load.fetchAndAddOrdered(-1);
    });
    return true;
}
