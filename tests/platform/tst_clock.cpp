/*
 * Pins down the simulated clock's ordering rules: timers fire in due order at their exact virtual
 * times, posted work runs before the next timer, and coroutine sleeps resume only when time
 * reaches them or a cancel token ends them. Time never moves by itself; advance() and runPosted()
 * are the only calls that run anything, so each test steps the clock and then inspects a log or
 * counter. A timer stops when either its returned handle or its owner QObject is destroyed.
 */
#include <qcorotask.h>
#include <QTest>

#include "platform/sim/SimClock.h"

namespace {

// Logs its start, sleeps on the clock, then logs whether the sleep completed or was cancelled;
// tests read the log to see where the coroutine stands.
QCoro::Task<> sleeper(Clock& clock, double seconds, CancelToken token, QStringList& log,
                      QString name) {
    log << name + QStringLiteral(" start");
    // Suspends unless the token is already cancelled; otherwise the task resumes from inside the
    // clock's advance() or runPosted().
    const bool completed = co_await clock.sleep(seconds, token);
    log << name + (completed ? QStringLiteral(" woke") : QStringLiteral(" cancelled"));
}

}  // namespace

class ClockTest : public QObject {
    Q_OBJECT
private slots:
    void timersFireInDueOrderAtTheirTimes() {
        SimClock clock;
        QObject owner;
        QList<QPair<QString, double>> fired;
        // b and c share the due time 0.3, so they must fire in the order they were scheduled.
        auto b = clock.singleShot(0.3, &owner, [&] { fired.append({"b", clock.now()}); });
        auto a = clock.singleShot(0.1, &owner, [&] { fired.append({"a", clock.now()}); });
        auto c = clock.singleShot(0.3, &owner, [&] { fired.append({"c", clock.now()}); });
        // Reaching 0.2 fires only a, due at 0.1.
        clock.advance(0.2);
        QCOMPARE(fired.size(), 1);
        clock.advance(1);
        // Each callback sees now() at its own due time, not at the end of the advance.
        QCOMPARE(fired, (QList<QPair<QString, double>>{{"a", 0.1}, {"b", 0.3}, {"c", 0.3}}));
        QCOMPARE(clock.now(), 1.2);
        // A single-shot handle is invalid once it has fired.
        QVERIFY(!a->isValid());
    }

    void repeatingTimerTicksUntilInvalidated() {
        SimClock clock;
        QObject owner;
        int ticks = 0;
        // Ticks fall at 1/24, 2/24 up to 24/24, all within advance(1.0), so the count is exactly
        // 24.
        auto timer = clock.repeating(1.0 / 24, &owner, [&] { ++ticks; });
        clock.advance(1.0);
        QCOMPARE(ticks, 24);
        timer->invalidate();
        clock.advance(1.0);
        QCOMPARE(ticks, 24);
    }

    void droppedHandleOrDeadOwnerStopsTheTimer() {
        SimClock clock;
        int fired = 0;
        {
            QObject owner;
            auto timer = clock.singleShot(1, &owner, [&] { ++fired; });
            // Resetting the handle stops the timer even though its owner is alive.
            timer.reset();
        }
        auto owner = std::make_unique<QObject>();
        auto kept = clock.singleShot(1, owner.get(), [&] { ++fired; });
        // Destroying the owner stops the timer even though the handle is kept.
        owner.reset();
        clock.advance(2);
        QCOMPARE(fired, 0);
        // Both timers are gone from the schedule, not merely skipped.
        QCOMPARE(clock.scheduledTimers(), 0);
    }

    void timerMayDropItsOwnHandleWhileFiring() {
        SimClock clock;
        QObject owner;
        std::unique_ptr<Timer> timer;
        int fired = 0;
        // The callback destroys its own handle mid-call; the repeating timer must then stop after
        // one tick.
        timer = clock.repeating(1, &owner, [&] {
            ++fired;
            timer.reset();
        });
        clock.advance(5);
        QCOMPARE(fired, 1);
    }

    void postedWorkRunsBeforeTheNextTimer() {
        SimClock clock;
        QObject owner;
        QStringList log;
        auto t = clock.singleShot(0, &owner, [&] {
            log << "timer";
            clock.post(&owner, [&] { log << "post from timer"; });
        });
        auto u = clock.singleShot(0, &owner, [&] { log << "second timer"; });
        clock.post(&owner, [&] { log << "post"; });
        // Running what is due at time 0 puts posted work first, then the timers, and work posted
        // by a timer runs before the next timer.
        clock.advance(0);
        QCOMPARE(log, (QStringList{"post", "timer", "post from timer", "second timer"}));
    }

    void sleepResumesAfterItsTime() {
        SimClock clock;
        QStringList log;
        auto task = sleeper(clock, 2, {}, log, "a");
        clock.advance(1.9);
        QCOMPARE(log, QStringList{"a start"});
        clock.advance(0.1);
        QCOMPARE(log, (QStringList{"a start", "a woke"}));
    }

    void cancelledSleepEndsOnTheNextTurnWithoutTimePassing() {
        SimClock clock;
        QStringList log;
        CancelToken token;
        auto task = sleeper(clock, 60, token, log, "a");
        token.cancel();
        QCOMPARE(log, QStringList{"a start"});  // not inside cancel()
        // Cancellation is delivered as posted work, so runPosted() ends the sleep without moving
        // time.
        clock.runPosted();
        QCOMPARE(log, (QStringList{"a start", "a cancelled"}));
        QCOMPARE(clock.now(), 0.0);
        // The cancelled sleep's timer is gone, so passing its due time logs nothing more.
        clock.advance(120);
        QCOMPARE(log.size(), 2);
    }

    void alreadyCancelledTokenDoesNotSuspend() {
        SimClock clock;
        QStringList log;
        CancelToken token;
        token.cancel();
        // The sleep ends at once with false, so both entries are logged during this call.
        auto task = sleeper(clock, 5, token, log, "a");
        QCOMPARE(log, (QStringList{"a start", "a cancelled"}));
    }

    void tasksInterleaveOnlyAtSuspensionPoints() {
        SimClock clock;
        QStringList log;
        auto a = sleeper(clock, 1, {}, log, "a");
        auto b = sleeper(clock, 0.5, {}, log, "b");
        // Each task runs until its first co_await before the next one starts.
        QCOMPARE(log, (QStringList{"a start", "b start"}));
        clock.advance(1);
        // b's shorter sleep wakes first although a started first.
        QCOMPARE(log, (QStringList{"a start", "b start", "b woke", "a woke"}));
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
