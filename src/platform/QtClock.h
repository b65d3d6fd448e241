/*
 * Declares the Clock backend: now reports the seconds the elapsed timer has measured since
 * construction, wallTime is UTC, and timers and posted calls go through the Qt event loop.
 */
#pragma once

#include <QElapsedTimer>

#include "Clock.h"

// The production clock over Qt's timers and the main event loop.
class QtClock : public Clock {
public:
    QtClock();

    double now() const override;
    QDateTime wallTime() const override;
    std::unique_ptr<Timer> singleShot(double seconds, QObject* context,
                                      std::function<void()> fn) override;
    std::unique_ptr<Timer> repeating(double interval, QObject* context,
                                     std::function<void()> fn) override;
    void post(QObject* context, std::function<void()> fn) override;

private:
    // Shared by singleShot and repeating.
    std::unique_ptr<Timer> makeTimer(double seconds, bool repeat, QObject* context,
                                     std::function<void()> fn);
    QElapsedTimer m_elapsed;
};
