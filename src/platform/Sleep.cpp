#include "Sleep.h"

#include <QObject>

#include "Clock.h"

struct Sleep::State {
    Clock* clock = nullptr;
    double seconds = 0;
    CancelToken token;
    std::coroutine_handle<> handle;
    std::unique_ptr<Timer> timer;
    std::unique_ptr<QObject> context;  // drops a posted resumption once the state is gone
    int cancelId = 0;
    bool resumed = false;
    bool completed = false;
};

namespace {

void finish(const std::shared_ptr<Sleep::State>& state, bool completed);

}  // namespace

Sleep::Sleep(Clock& clock, double seconds, CancelToken token) : m_state(std::make_shared<State>()) {
    m_state->clock = &clock;
    m_state->seconds = seconds;
    m_state->token = std::move(token);
}

bool Sleep::await_ready() const noexcept {
    return m_state->token.isCancelled();
}

void Sleep::await_suspend(std::coroutine_handle<> handle) {
    // Only the awaiting coroutine frame owns the state: if the frame is destroyed while
    // suspended, the timer and the cancel callback go with it and resume nothing.
    m_state->handle = handle;
    m_state->context = std::make_unique<QObject>();
    std::weak_ptr<State> weak = m_state;
    m_state->timer = m_state->clock->singleShot(m_state->seconds, m_state->context.get(), [weak] {
        if (auto state = weak.lock()) {
            finish(state, true);
        }
    });
    // Resuming from inside cancel() would run the task in the canceller's frame; wait a turn.
    m_state->cancelId = m_state->token.onCancel([weak] {
        if (auto state = weak.lock()) {
            state->clock->post(state->context.get(), [weak] {
                if (auto s = weak.lock()) {
                    finish(s, false);
                }
            });
        }
    });
}

bool Sleep::await_resume() const noexcept {
    return m_state->completed;
}

namespace {

void finish(const std::shared_ptr<Sleep::State>& state, bool completed) {
    if (state->resumed) {
        return;
    }
    state->resumed = true;
    state->completed = completed;
    state->token.removeCallback(state->cancelId);
    state->timer.reset();
    state->handle.resume();
}

}  // namespace
