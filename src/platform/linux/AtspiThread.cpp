#include <atspi/atspi.h>

#include "AtspiThread.h"

#include "AtspiReleaseQueue.h"

#include <memory>

namespace {

// What libatspi asks the bus to send at its start. Nothing here listens for events, so the
// traffic would only pile up in the connection's queue.
const char* const subscriptions[] = {
    "type='signal',interface='org.a11y.atspi.Cache',member='AddAccessible'",
    "type='signal',interface='org.a11y.atspi.Cache',member='RemoveAccessible'",
    "type='signal',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
    "type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'",
    "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'",
    "type='signal', interface='org.freedesktop.DBus', member='NameOwnerChanged'",
};

struct Call {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
};

}  // namespace

AtspiThread::AtspiThread(std::shared_ptr<AtspiReleaseQueue> releases)
    : m_releases(std::move(releases)) {
    m_thread = std::thread([this] { loop(); });
}

AtspiThread::~AtspiThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool AtspiThread::run(std::function<void()> job, double seconds) {
    auto call = std::make_shared<Call>();
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return false;
        }
        m_jobs.push_back(Job{[call, job = std::move(job)] {
                                 job();
                                 std::lock_guard done(call->mutex);
                                 call->done = true;
                                 call->finished.notify_all();
                             },
                             [call] {
                                 std::lock_guard wanted(call->mutex);
                                 return !call->abandoned;
                             }});
    }
    m_wake.notify_one();
    std::unique_lock lock(call->mutex);
    const auto limit = std::chrono::duration<double>(std::max(0.0, seconds));
    if (call->finished.wait_for(lock, limit, [&] { return call->done; })) {
        return true;
    }
    call->abandoned = true;
    return false;
}

void AtspiThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(Job{std::move(job), [] {
                                 return true;
                             }});
    }
    m_wake.notify_one();
}

void AtspiThread::loop() {
    connect();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                break;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (job.wanted()) {
            job.work();
        }
        // Captured elements are released here, on this thread, outside the lock.
        job = Job{};
        m_releases->drain();
        discardIncoming();
    }
    std::deque<Job> left;
    {
        std::lock_guard lock(m_mutex);
        left.swap(m_jobs);
    }
    left.clear();
    m_releases->drain();
}

void AtspiThread::connect() {
    // libatspi's state is per process: it is set up once, by the first thread of this kind.
    static std::once_flag once;
    static bool connected = false;
    std::call_once(once, [] {
        // atspi_init warns and fails when no accessibility bus can be found; after that every
        // other libatspi call would abort the process, so a failed start is final.
        if (atspi_init() != 0) {
            return;
        }
        // libatspi hooks its bus connection to the default GLib context, which Qt's main
        // thread iterates; move it to a context of its own that nobody iterates.
        atspi_set_main_context(g_main_context_new());
        DBusConnection* bus = atspi_get_a11y_bus();
        if (!bus) {
            return;
        }
        for (const char* rule : subscriptions) {
            dbus_bus_remove_match(bus, rule, nullptr);
        }
        connected = true;
    });
    m_connected = connected;
}

void AtspiThread::discardIncoming() {
    if (!m_connected) {
        return;
    }
    // WORKAROUND: replies to libatspi's own asynchronous calls (the applications' private bus
    // addresses) arrive here. Handling them would move the applications onto private
    // connections that libatspi attaches to the default GLib context, i.e. to Qt's main
    // thread; dropping them keeps every call on this thread and the shared bus.
    DBusConnection* bus = atspi_get_a11y_bus();
    while (DBusMessage* message = dbus_connection_pop_message(bus)) {
        dbus_message_unref(message);
    }
}
