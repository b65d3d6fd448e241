#pragma once

#include <optional>

#include "identity/IdentityRecords.h"

class Database;

// The accounts of the local identity; addresses are kept lower-cased.
class UserStore {
public:
    explicit UserStore(Database& database) : m_database(database) {}

    /// Throws StorageFailure, as every operation here.
    std::optional<UserRecord> byId(const QString& id);
    std::optional<UserRecord> byEmail(const QString& email);
    void create(const UserRecord& user);
    void signedIn(const QString& id, qint64 nowMs);

private:
    std::optional<UserRecord> one(const QString& where, const QString& value);
    Database& m_database;
};
