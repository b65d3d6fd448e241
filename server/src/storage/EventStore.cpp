#include "storage/EventStore.h"

#include "WallClock.h"
#include "storage/Database.h"
#include "storage/SqlTransaction.h"

EventStore::EventStore(Database& database, const WallClock& clock, int maxPerUser, qint64 maxBytes)
    : m_database(database), m_clock(clock), m_maxPerUser(maxPerUser), m_maxBytes(maxBytes) {}

void EventStore::store(const QString& userId, const QList<EventBatch::Event>& events) {
    if (events.isEmpty()) {
        return;
    }
    const qint64 now = m_clock.nowMs();
    SqlTransaction transaction(m_database);
    for (const EventBatch::Event& event : events) {
        m_database.exec(QStringLiteral("INSERT INTO events (user_id, event_id, name, at, "
                                       "properties, received_at) VALUES (?, ?, ?, ?, ?, ?) "
                                       "ON CONFLICT (user_id, event_id) DO NOTHING"),
                        {userId, event.id, event.name, event.at, event.properties, now});
    }
    // Everything older than the newest maxPerUser goes.
    m_database.exec(QStringLiteral("DELETE FROM events WHERE user_id = ? AND seq <= (SELECT seq "
                                   "FROM events WHERE user_id = ? ORDER BY seq DESC LIMIT 1 "
                                   "OFFSET ?)"),
                    {userId, userId, m_maxPerUser});
    // And the oldest of those beyond maxBytes, counted from the newest: a few large events
    // fill no disk.
    m_database.exec(
        QStringLiteral("DELETE FROM events WHERE user_id = ? AND seq IN (SELECT seq FROM (SELECT "
                       "seq, SUM(LENGTH(event_id) + LENGTH(name) + LENGTH(properties)) OVER "
                       "(ORDER BY seq DESC) AS kept FROM events WHERE user_id = ?) AS newest "
                       "WHERE kept > ?)"),
        {userId, userId, m_maxBytes});
    transaction.commit();
}

int EventStore::count(const QString& userId) {
    QSqlQuery query =
        m_database.exec(QStringLiteral("SELECT COUNT(*) FROM events WHERE user_id = ?"), {userId});
    return query.next() ? query.value(0).toInt() : 0;
}
