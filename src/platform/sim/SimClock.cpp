/*
 * Gives tests a clock that moves only when advance is called. Each timer is a shared TimerState
 * held by both the map, which is ordered by due time and then sequence, and the SimTimer handle
 * returned to the caller. Cancelling a timer only marks its state invalid, and advance drops such
 * entries when it reaches them. Posted work waits in a queue that is drained before timers, after
 * each timer callback and at the end of an advance.
 */
#include "SimClock.h"

// hasContext separates a timer made without a context from one whose context has since been
// destroyed, because QPointer reads null in both cases.
struct SimClock::TimerState {
    std::function<void()> fn;
    QPointer<QObject> context;
    bool hasContext = false;
    double due = 0;
    double interval = 0;  // 0 for one-shot
    bool valid = true;
};

namespace {

class SimTimer : public Timer {
public:
    explicit SimTimer(std::shared_ptr<SimClock::TimerState> state) : m_state(std::move(state)) {}
    // Destroying the handle cancels the timer; its map entry stays until advance reaches it or it
    // is skipped.
    ~SimTimer() override { invalidate(); }
    void invalidate() override { m_state->valid = false; }
    bool isValid() const override { return m_state->valid; }

private:
    std::shared_ptr<SimClock::TimerState> m_state;
};

}  // namespace

SimClock::SimClock(QDateTime wallStart) : m_wallStart(std::move(wallStart)) {}

double SimClock::now() const {
    return m_now;
}

QDateTime SimClock::wallTime() const {
    // Wall time is the start plus virtual time plus any shift: with now 90 and a shift of 3600 it
    // reads 3690 seconds after the start.
    return m_wallStart.addMSecs(static_cast<qint64>((m_now + m_wallOffset) * 1000.0));
}

std::unique_ptr<Timer> SimClock::singleShot(double seconds, QObject* context,
                                            std::function<void()> fn) {
    return schedule(seconds, 0, context, std::move(fn));
}

std::unique_ptr<Timer> SimClock::repeating(double interval, QObject* context,
                                           std::function<void()> fn) {
    // A zero interval would never let time move on.
    return schedule(interval, std::max(interval, 1e-6), context, std::move(fn));
}

std::unique_ptr<Timer> SimClock::schedule(double seconds, double interval, QObject* context,
                                          std::function<void()> fn) {
    auto state = std::make_shared<TimerState>();
    state->fn = std::move(fn);
    state->context = context;
    state->hasContext = context != nullptr;
    // A negative delay clamps to zero, so the timer is due now and fires on the next advance, even
    // advance(0).
    state->due = m_now + std::max(0.0, seconds);
    state->interval = interval;
    enqueue(state);
    return std::make_unique<SimTimer>(state);
}

void SimClock::enqueue(const std::shared_ptr<TimerState>& state) {
    // The rising sequence number makes keys unique and has timers with equal due times fire in
    // creation order.
    m_timers.emplace(std::make_pair(state->due, ++m_sequence), state);
}

void SimClock::post(QObject* context, std::function<void()> fn) {
    m_posted.push_back(Posted{context, context != nullptr, std::move(fn)});
}

void SimClock::runPosted() {
    // Posts made while running are run too, in order.
    while (!m_posted.empty()) {
        Posted posted = std::move(m_posted.front());
        m_posted.pop_front();
        // A post made without a context always runs; one with a context is dropped once that
        // object is gone.
        if (!posted.hasContext || posted.context) {
            posted.fn();
        }
    }
}

void SimClock::advance(double seconds) {
    const double target = m_now + std::max(0.0, seconds);
    runPosted();
    while (!m_timers.empty()) {
        auto first = m_timers.begin();
        // A timer due exactly at the target still fires.
        if (first->first.first > target) {
            break;
        }
        auto state = first->second;
        m_timers.erase(first);
        if (!state->valid) {
            continue;
        }
        if (state->hasContext && !state->context) {
            state->valid = false;
            continue;
        }
        // The clock jumps to the due time so that now() inside the callback reads it; max keeps
        // time from going back.
        m_now = std::max(m_now, state->due);
        if (state->interval > 0) {
            // Re-enqueued before the callback runs. A repeating 1.0 timer created at 0 under
            // advance(3.5) fires at 1, 2 and 3, then waits at 4.
            state->due += state->interval;
            enqueue(state);
        } else {
            state->valid = false;
        }
        auto fn = state->fn;  // the callback may drop the last handle of its own timer
        fn();
        runPosted();
    }
    // Time ends at the target even when the last timer fell due earlier.
    m_now = target;
    runPosted();
}

void SimClock::shiftWallTime(double seconds) {
    m_wallOffset += seconds;
}

int SimClock::scheduledTimers() const {
    int count = 0;
    for (const auto& entry : m_timers) {
        // Invalidated entries stay in the map until advance drops them, so they are not counted.
        count += entry.second->valid ? 1 : 0;
    }
    return count;
}
