#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class AtspiReleaseQueue;

// The thread that talks to the accessibility bus through libatspi, which is not made for
// use from several threads. It connects once, at its start, then runs jobs in order.
//
// The connection is used synchronously only: incoming messages are never dispatched, so no
// libatspi handler ever runs on the main thread's GLib context, and replies are read by the
// blocking calls themselves. Without a running GLib loop libatspi trusts none of its caches
// but the list of interfaces, so every answer is fresh from the application. libatspi keeps its
// state per process, so at most one of these threads may exist at a time.
class AtspiThread {
public:
    /// Starts the thread, which connects at once; references handed to releases are
    /// dropped there after each job.
    explicit AtspiThread(std::shared_ptr<AtspiReleaseQueue> releases);
    /// Finishes the job in progress (bounded by its D-Bus time-out), drops the rest, joins.
    ~AtspiThread();
    AtspiThread(const AtspiThread&) = delete;
    AtspiThread& operator=(const AtspiThread&) = delete;

    /// Runs the job on the thread and waits at most the given seconds. True when it ran to
    /// its end in time; otherwise it is dropped if it has not started, or left to finish.
    bool run(std::function<void()> job, double seconds);
    /// Queues the job without waiting.
    void post(std::function<void()> job);
    /// True once connected to the accessibility bus; false before, and for good when the bus
    /// could not be reached at start.
    bool isConnected() const { return m_connected.load(); }

private:
    struct Job {
        std::function<void()> work;
        std::function<bool()> wanted;
    };
    void loop();
    void connect();
    void discardIncoming();

    std::shared_ptr<AtspiReleaseQueue> m_releases;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::atomic<bool> m_connected{false};
    std::thread m_thread;
};
