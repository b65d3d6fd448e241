#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

// At most `limit` events per key within a sliding window. Thread-safe.
class RateLimiter {
public:
    RateLimiter(int limit, qint64 windowMs);

    /// Counts an event for the key when it is allowed and answers 0; otherwise answers the
    /// whole seconds until the next one is allowed.
    int acquire(const QString& key, qint64 nowMs);

private:
    void sweep(qint64 nowMs);

    const int m_limit;
    const qint64 m_windowMs;
    QMutex m_mutex;
    QHash<QString, QList<qint64>> m_events;
    int m_calls = 0;
};
