#include "identity/RateLimiter.h"

#include <QMutexLocker>

RateLimiter::RateLimiter(int limit, qint64 windowMs) : m_limit(limit), m_windowMs(windowMs) {}

int RateLimiter::acquire(const QString& key, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    if (++m_calls % 1024 == 0) {
        sweep(nowMs);
    }
    QList<qint64>& times = m_events[key];
    while (!times.isEmpty() && times.first() <= nowMs - m_windowMs) {
        times.removeFirst();
    }
    if (times.size() >= m_limit) {
        const qint64 waitMs = times.first() + m_windowMs - nowMs;
        return int((waitMs + 999) / 1000);
    }
    times.append(nowMs);
    return 0;
}

void RateLimiter::sweep(qint64 nowMs) {
    for (auto it = m_events.begin(); it != m_events.end();) {
        if (it->isEmpty() || it->last() <= nowMs - m_windowMs) {
            it = m_events.erase(it);
        } else {
            ++it;
        }
    }
}
