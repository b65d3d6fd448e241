#pragma once

#include <QList>
#include <QString>

#include "api/EventBatch.h"

class Database;
class WallClock;

// Usage events, kept per user: the newest `maxPerUser` of each, and no more than `maxBytes` of
// them together. An event sent twice (a retry after a lost answer) is kept once. Each user's
// number and size of events are kept beside them, so a batch reads back only what it trims.
class EventStore {
public:
    EventStore(Database& database, const WallClock& clock, int maxPerUser, qint64 maxBytes);

    /// Stores a batch; throws StorageFailure.
    void store(const QString& userId, const QList<EventBatch::Event>& events);
    /// How many events the user has.
    int count(const QString& userId);

private:
    struct Totals {
        qint64 events = 0;
        qint64 bytes = 0;
    };

    /// The user's totals, its row locked until the transaction ends.
    Totals lockTotals(const QString& userId);
    /// Deletes the user's oldest events until the totals are within both limits.
    void trim(const QString& userId, Totals& totals);
    bool overLimits(const Totals& totals) const;

    Database& m_database;
    const WallClock& m_clock;
    const int m_maxPerUser;
    const qint64 m_maxBytes;
};
