#pragma once

#include <coroutine>
#include <memory>

#include "CancelToken.h"

class Clock;

// Awaitable returned by Clock::sleep. Its state lives in a shared object because
// coroutine machinery may copy the awaitable before suspending it.
class Sleep {
public:
    Sleep(Clock& clock, double seconds, CancelToken token);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle);
    /// True when the whole time passed, false when cancelled.
    bool await_resume() const noexcept;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
