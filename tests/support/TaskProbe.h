#pragma once

#include <qcorotask.h>
#include <QEventLoop>
#include <QTimer>
#include <optional>

// Starts a task and keeps its result once it finishes. Tests on virtual time check done()
// after advancing the clock; tests on real sockets call wait().
template <typename T>
class TaskProbe {
public:
    explicit TaskProbe(QCoro::Task<T> task)
        : m_task(std::move(task)), m_watcher(watch(m_task, m_result, m_loop)) {}
    TaskProbe(const TaskProbe&) = delete;
    TaskProbe& operator=(const TaskProbe&) = delete;

    /// True once the task has finished.
    bool done() const { return m_result.has_value(); }
    /// The task's result; only once done.
    const T& result() const { return *m_result; }

    /// Runs the event loop until the task finishes; aborts the test run after 20 real
    /// seconds, since every reply and time-out of a test is far quicker.
    const T& wait() {
        if (!done()) {
            QTimer::singleShot(20000, &m_loop, [] { qFatal("A task did not finish in 20 s"); });
            m_loop.exec();
        }
        return result();
    }

private:
    static QCoro::Task<> watch(QCoro::Task<T>& task, std::optional<T>& result, QEventLoop& loop) {
        result.emplace(co_await task);
        loop.quit();
    }

    QEventLoop m_loop;
    std::optional<T> m_result;
    QCoro::Task<T> m_task;
    QCoro::Task<> m_watcher;
};

/// Runs a task on the event loop to its end and returns its result.
template <typename T>
T finish(QCoro::Task<T> task) {
    TaskProbe<T> probe(std::move(task));
    return probe.wait();
}
