#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

#include "CancelToken.h"
#include "Sleep.h"
#include "Timer.h"

// The one source of time: every delay, tick and "now" of the program goes through it, so
// tests can run on virtual time. Callbacks run on the main thread and only while their
// context object is alive.
class Clock {
public:
    virtual ~Clock() = default;

    /// Seconds on a monotonic clock; only differences are meaningful.
    virtual double now() const = 0;
    /// The current wall-clock time.
    virtual QDateTime wallTime() const = 0;
    /// Runs fn once after the given seconds, unless context is gone or the timer invalidated.
    virtual std::unique_ptr<Timer> singleShot(double seconds, QObject* context,
                                              std::function<void()> fn) = 0;
    /// Runs fn every interval seconds until invalidated or context is gone.
    virtual std::unique_ptr<Timer> repeating(double interval, QObject* context,
                                             std::function<void()> fn) = 0;
    /// Runs fn on the next turn of the main loop, unless context is gone.
    virtual void post(QObject* context, std::function<void()> fn) = 0;

    /// An awaitable that resumes after the given seconds, or on the next turn once the
    /// token is cancelled; it yields true when the full time passed.
    Sleep sleep(double seconds, CancelToken token = {});
};
