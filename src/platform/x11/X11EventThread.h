#pragma once

#include <QThread>
#include <atomic>

#include "X11Connection.h"

// A thread that reads the events of its own X connection and hands each to handleEvent.
// The connection is opened by the constructor, so subclasses set it up on the main thread
// before start(); other threads may send requests on it too (xcb is thread-safe) and then
// call wake() so that events their replies queued up are read.
class X11EventThread : public QThread {
    Q_OBJECT
public:
    explicit X11EventThread(QObject* parent = nullptr);
    ~X11EventThread() override;

    /// True when the connection is usable.
    bool isConnected() const { return m_connection.isValid(); }
    /// Makes the thread look at its event queue again.
    void wake();

protected:
    /// One event, on the thread.
    virtual void handleEvent(const xcb_generic_event_t* event) = 0;
    /// The queue is empty for now, on the thread.
    virtual void queueDrained() {}
    /// Ends the thread and waits for it; subclasses call it first in their destructor.
    void finish();

    X11Connection& connection() { return m_connection; }
    const X11Connection& connection() const { return m_connection; }

private:
    void run() override;

    X11Connection m_connection;
    int m_wakeFd = -1;
    std::atomic<bool> m_finishing{false};
};
