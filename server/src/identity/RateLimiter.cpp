/*
 * Keeps one rate_events row per allowed event. acquire prunes the key's rows that are outside the
 * window, counts the rest and either inserts a row or reports the wait, all in one transaction;
 * purge prunes the whole bucket.
 */
#include "identity/RateLimiter.h"

#include <QSqlQuery>

#include "storage/Database.h"
#include "storage/SqlTransaction.h"

RateLimiter::RateLimiter(Database& database, QString bucket, int limit, qint64 windowMs)
    : m_database(database), m_bucket(std::move(bucket)), m_limit(limit), m_windowMs(windowMs) {}

int RateLimiter::acquire(const QString& key, qint64 nowMs) {
    SqlTransaction transaction(m_database);
    if (m_database.dialect() == Database::Dialect::postgres) {
        // Parallel requests for one key, in any process, count one after the other. (SQLite's
        // transaction takes the write lock at its start.)
        m_database.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
                        {m_bucket + QLatin1Char('\n') + key});
    }
    // A row exactly windowMs old already counts as outside the window, matching purge's cutoff.
    m_database.exec(
        QStringLiteral("DELETE FROM rate_events WHERE bucket = ? AND key = ? AND at <= ?"),
        {m_bucket, key, nowMs - m_windowMs});
    QSqlQuery counted = m_database.exec(
        QStringLiteral("SELECT COUNT(*), MIN(at) FROM rate_events WHERE bucket = ? AND key = ?"),
        {m_bucket, key});
    const int count = counted.next() ? counted.value(0).toInt() : 0;
    if (count >= m_limit) {
        const qint64 oldest = counted.value(1).isNull() ? nowMs : counted.value(1).toLongLong();
        // Committing here keeps the prune above even though no row is added.
        transaction.commit();
        // Seconds until the oldest row leaves the window, rounded up: oldest 10000, window 60000
        // and now 55500 give (14500 + 999) / 1000 = 15.
        return int((oldest + m_windowMs - nowMs + 999) / 1000);
    }
    m_database.exec(QStringLiteral("INSERT INTO rate_events (bucket, key, at) VALUES (?, ?, ?)"),
                    {m_bucket, key, nowMs});
    transaction.commit();
    return 0;
}

void RateLimiter::purge(qint64 nowMs) {
    m_database.exec(QStringLiteral("DELETE FROM rate_events WHERE bucket = ? AND at <= ?"),
                    {m_bucket, nowMs - m_windowMs});
}
