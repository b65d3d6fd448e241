#pragma once

// A running one-shot or repeating timer. Destroying the handle invalidates the timer.
class Timer {
public:
    virtual ~Timer() = default;
    /// Stops the timer; its callback never runs again.
    virtual void invalidate() = 0;
    /// True until the timer is invalidated or, for a one-shot timer, has fired.
    virtual bool isValid() const = 0;
};
