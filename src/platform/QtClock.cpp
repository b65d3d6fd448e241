/*
 * Implements Clock over a QElapsedTimer and QTimer. now counts seconds since construction. Timers
 * are QtTimer handles that own a QTimer whose timeout runs the callback through the context
 * object, and post queues a call on the event loop. A null context falls back to the application
 * object.
 */
#include "QtClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {

class QtTimer : public Timer {
public:
    QtTimer(double seconds, bool repeat, QObject* context, std::function<void()> fn)
        : m_timer(new QTimer), m_repeat(repeat) {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(!repeat);
        // Seconds are rounded to whole milliseconds, and negative values clamp to 0: 0.0004 s
        // becomes 0 ms, and 1.5 s becomes 1500 ms.
        m_timer->setInterval(std::max(0, static_cast<int>(std::lround(seconds * 1000.0))));
        QObject::connect(m_timer, &QTimer::timeout, context, [this, fn = std::move(fn)] {
            // A one-shot timer counts as fired before its callback runs, so isValid is already
            // false inside it.
            if (!m_repeat) {
                m_fired = true;
            }
            fn();
        });
        m_timer->start();
    }
    ~QtTimer() override {
        // The handle may be dropped from inside its own callback: delete the QTimer later.
        m_timer->stop();
        m_timer->disconnect();
        // Disconnecting drops the lambda, which captures this, so a timeout that is still pending
        // cannot reach the destroyed handle.
        m_timer->deleteLater();
    }
    void invalidate() override {
        m_timer->stop();
        m_fired = true;
    }
    bool isValid() const override { return !m_fired; }

private:
    QTimer* m_timer;
    bool m_repeat;
    bool m_fired = false;
};

}  // namespace

QtClock::QtClock() {
    m_elapsed.start();
}

double QtClock::now() const {
    return static_cast<double>(m_elapsed.nsecsElapsed()) / 1e9;
}

QDateTime QtClock::wallTime() const {
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<Timer> QtClock::singleShot(double seconds, QObject* context,
                                           std::function<void()> fn) {
    return makeTimer(seconds, false, context, std::move(fn));
}

std::unique_ptr<Timer> QtClock::repeating(double interval, QObject* context,
                                          std::function<void()> fn) {
    return makeTimer(interval, true, context, std::move(fn));
}

std::unique_ptr<Timer> QtClock::makeTimer(double seconds, bool repeat, QObject* context,
                                          std::function<void()> fn) {
    return std::make_unique<QtTimer>(seconds, repeat, context ? context : qApp, std::move(fn));
}

void QtClock::post(QObject* context, std::function<void()> fn) {
    QMetaObject::invokeMethod(context ? context : qApp, std::move(fn), Qt::QueuedConnection);
}
