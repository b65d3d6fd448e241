#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One result that several coroutines wait for: the first caller does the work, later callers
// await the same outcome instead of repeating it. Copies share one state.
template <typename T>
class Flight {
public:
    /// Stores the outcome and resumes every waiter, in the order they came.
    void finish(T value) {
        m_state->value = std::move(value);
        const auto waiters = std::exchange(m_state->waiters, {});
        for (const auto handle : waiters) {
            handle.resume();
        }
    }

    /// True for copies of one flight.
    bool operator==(const Flight& other) const { return m_state == other.m_state; }

    /// Awaits the outcome; ready at once when it is already there.
    auto wait() const { return Awaiter{m_state}; }

private:
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

    // Holds the state itself, so a waiter outlives a dropped Flight.
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const { return *state->value; }
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
