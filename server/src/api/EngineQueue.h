#pragma once

#include <QAtomicInt>
#include <QThreadPool>
#include <functional>

// The bounded worker pool of the engines: `workers` jobs run at once and at most `capacity`
// more wait. A job beyond that is refused at once, so that a burst gets a quick 503 instead
// of a growing queue.
class EngineQueue {
public:
    EngineQueue(int workers, int capacity);
    ~EngineQueue();

    /// Queues the job; false, and the job is dropped, when the queue is full.
    bool submit(std::function<void()> job);
    /// Jobs queued or running.
    int load() const { return m_load.loadRelaxed(); }
    /// Waits until every job has run.
    void waitForDone() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
    QAtomicInt m_load;
    const int m_limit;
};
