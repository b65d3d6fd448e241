#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class Database;
class WallClock;

// The synchronised settings, one record per user. A record's fields are all optional; saving
// writes the fields present and leaves the others as they are, in one statement, so that two
// saves of different fields never undo each other.
class SettingsStore {
public:
    SettingsStore(Database& database, const WallClock& clock);

    /// The fields of a posted record that the store knows, each checked for its JSON type;
    /// null members are absent and unknown members are ignored. On a wrong type, none and a
    /// sentence for the user.
    static std::optional<QJsonObject> parse(const QJsonObject& posted, QString& error);

    /// The user's record as held; {} for a user who never saved one. Throws StorageFailure.
    QJsonObject read(const QString& userId);
    /// Writes the fields (from parse) and answers the whole record as now held. Throws
    /// StorageFailure.
    QJsonObject save(const QString& userId, const QJsonObject& fields);

private:
    Database& m_database;
    const WallClock& m_clock;
};
