#include "storage/EventStore.h"

#include "WallClock.h"
#include "storage/Database.h"
#include "storage/SqlTransaction.h"

EventStore::EventStore(Database& database, const WallClock& clock, int maxPerUser)
    : m_database(database), m_clock(clock), m_maxPerUser(maxPerUser) {}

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
    transaction.commit();
}

int EventStore::count(const QString& userId) {
    QSqlQuery query =
        m_database.exec(QStringLiteral("SELECT COUNT(*) FROM events WHERE user_id = ?"), {userId});
    return query.next() ? query.value(0).toInt() : 0;
}
