#include "storage/EventStore.h"

#include "WallClock.h"
#include "storage/Database.h"
#include "storage/SqlTransaction.h"

namespace {

// What an event weighs against the byte limit.
const QString eventBytes = QStringLiteral("LENGTH(event_id) + LENGTH(name) + LENGTH(properties)");

// One statement for the batch, its rows numbered in order; gives back the weight of each
// event not stored before.
QString insertEvents(qsizetype count) {
    QString sql = QStringLiteral(
        "INSERT INTO events (user_id, event_id, name, at, properties, received_at) VALUES ");
    for (qsizetype i = 0; i < count; ++i) {
        sql +=
            i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?)");
    }
    return sql + QStringLiteral(" ON CONFLICT (user_id, event_id) DO NOTHING RETURNING ") +
           eventBytes;
}

const QString oldestEvents = QStringLiteral("SELECT seq, ") + eventBytes +
                             QStringLiteral(
                                 " FROM events WHERE user_id = ? AND seq > ? "
                                 "ORDER BY seq LIMIT ?");

// Rows read at a time, beyond those the count limit already condemns, while trimming by bytes.
constexpr qint64 trimPage = 64;

}  // namespace

EventStore::EventStore(Database& database, const WallClock& clock, int maxPerUser, qint64 maxBytes)
    : m_database(database), m_clock(clock), m_maxPerUser(maxPerUser), m_maxBytes(maxBytes) {}

void EventStore::store(const QString& userId, const QList<EventBatch::Event>& events) {
    if (events.isEmpty()) {
        return;
    }
    const qint64 now = m_clock.nowMs();
    SqlTransaction transaction(m_database);
    // Batches of one user wait here for each other (SQLite: for its write lock, already held),
    // so that none counts from totals another is changing.
    Totals totals = lockTotals(userId);
    QVariantList values;
    values.reserve(events.size() * 6);
    for (const EventBatch::Event& event : events) {
        values << userId << event.id << event.name << event.at << event.properties << now;
    }
    QSqlQuery inserted = m_database.exec(insertEvents(events.size()), values);
    while (inserted.next()) {
        ++totals.events;
        totals.bytes += inserted.value(0).toLongLong();
    }
    inserted.finish();
    if (overLimits(totals)) {
        trim(userId, totals);
    }
    m_database.exec(
        QStringLiteral("UPDATE event_totals SET events = ?, bytes = ? WHERE user_id = ?"),
        {totals.events, totals.bytes, userId});
    transaction.commit();
}

int EventStore::count(const QString& userId) {
    QSqlQuery query =
        m_database.exec(QStringLiteral("SELECT COUNT(*) FROM events WHERE user_id = ?"), {userId});
    return query.next() ? query.value(0).toInt() : 0;
}

EventStore::Totals EventStore::lockTotals(const QString& userId) {
    // Updating the row, even to itself, holds PostgreSQL's lock on it until the commit.
    QSqlQuery row = m_database.exec(
        QStringLiteral("INSERT INTO event_totals (user_id, events, bytes) VALUES (?, 0, 0) "
                       "ON CONFLICT (user_id) DO UPDATE SET events = event_totals.events "
                       "RETURNING events, bytes"),
        {userId});
    Totals totals;
    if (row.next()) {
        totals.events = row.value(0).toLongLong();
        totals.bytes = row.value(1).toLongLong();
    }
    return totals;
}

void EventStore::trim(const QString& userId, Totals& totals) {
    // The oldest first, through the (user_id, seq) index, a page at a time: the byte limit may
    // take more rows than the count limit does.
    qint64 last = -1;
    bool more = true;
    while (overLimits(totals) && more) {
        const qint64 pastCount = qMax<qint64>(totals.events - m_maxPerUser, 0);
        QSqlQuery oldest = m_database.exec(oldestEvents, {userId, last, pastCount + trimPage});
        more = false;
        while (overLimits(totals) && oldest.next()) {
            more = true;
            last = oldest.value(0).toLongLong();
            --totals.events;
            totals.bytes -= oldest.value(1).toLongLong();
        }
    }
    if (last >= 0) {
        m_database.exec(QStringLiteral("DELETE FROM events WHERE user_id = ? AND seq <= ?"),
                        {userId, last});
    }
}

bool EventStore::overLimits(const Totals& totals) const {
    return totals.events > m_maxPerUser || totals.bytes > m_maxBytes;
}
