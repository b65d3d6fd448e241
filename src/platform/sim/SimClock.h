#pragma once

#include <QPointer>
#include <deque>
#include <map>

#include "platform/Clock.h"

// Virtual time for tests: nothing happens until the test advances the clock; timers then
// fire in due order (ties in creation order), and posted work runs before the next timer.
class SimClock : public Clock {
public:
    explicit SimClock(QDateTime wallStart = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));

    double now() const override;
    QDateTime wallTime() const override;
    std::unique_ptr<Timer> singleShot(double seconds, QObject* context,
                                      std::function<void()> fn) override;
    std::unique_ptr<Timer> repeating(double interval, QObject* context,
                                     std::function<void()> fn) override;
    void post(QObject* context, std::function<void()> fn) override;

    /// Moves time forward, running posted work and every timer that falls due on the way.
    void advance(double seconds);
    /// Runs posted work (and whatever it posts) without moving time.
    void runPosted();
    /// Moves the wall clock alone, as when the user changes the date.
    void shiftWallTime(double seconds);
    /// Number of timers still scheduled.
    int scheduledTimers() const;

    struct TimerState;

private:
    std::unique_ptr<Timer> schedule(double seconds, double interval, QObject* context,
                                    std::function<void()> fn);
    void enqueue(const std::shared_ptr<TimerState>& state);

    double m_now = 0;
    double m_wallOffset = 0;
    QDateTime m_wallStart;
    unsigned long long m_sequence = 0;
    std::map<std::pair<double, unsigned long long>, std::shared_ptr<TimerState>> m_timers;
    struct Posted {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> fn;
    };
    std::deque<Posted> m_posted;
};
