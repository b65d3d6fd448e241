#pragma once

#include <QString>

class Database;

// At most `limit` events per key within a sliding window, counted in the database, so that
// every service process on one database counts the same events. Thread-safe; opens a
// transaction of its own, so it is called outside one.
class RateLimiter {
public:
    /// bucket: what the events are (one table holds them all).
    RateLimiter(Database& database, QString bucket, int limit, qint64 windowMs);

    /// Counts an event for the key when it is allowed and answers 0; otherwise answers the
    /// whole seconds until the next one is allowed. Throws StorageFailure.
    int acquire(const QString& key, qint64 nowMs);
    /// Forgets the events that no window reaches any more.
    void purge(qint64 nowMs);

private:
    Database& m_database;
    const QString m_bucket;
    const int m_limit;
    const qint64 m_windowMs;
};
