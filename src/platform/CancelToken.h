#pragma once

#include <functional>
#include <memory>
#include <vector>

// Explicit cancellation for tasks: copies share one state. Cancelling runs the registered
// callbacks once (sleeps and requests use them to end early).
class CancelToken {
public:
    CancelToken();

    /// Marks the token cancelled and runs every registered callback once.
    void cancel() const;
    /// True once cancel() was called on any copy.
    bool isCancelled() const;
    /// Runs fn when the token is cancelled (at once when it already is); returns an id.
    int onCancel(std::function<void()> fn) const;
    /// Forgets a callback registered with onCancel.
    void removeCallback(int id) const;

private:
    struct State {
        bool cancelled = false;
        int nextId = 0;
        std::vector<std::pair<int, std::function<void()>>> callbacks;
    };
    std::shared_ptr<State> m_state;
};
