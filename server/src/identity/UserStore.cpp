/*
 * Reads and writes rows of the users table through the shared Database, which throws
 * StorageFailure when a statement fails. Both lookups go through one, which puts a fixed column
 * name into the statement and binds the value. byEmail lower-cases its argument just as create
 * lower-cases the stored address, so the two agree.
 */
#include "identity/UserStore.h"

#include "storage/Database.h"

std::optional<UserRecord> UserStore::byId(const QString& id) {
    return one(QStringLiteral("id"), id);
}

std::optional<UserRecord> UserStore::byEmail(const QString& email) {
    return one(QStringLiteral("email"), email.toLower());
}

std::optional<UserRecord> UserStore::one(const QString& where, const QString& value) {
    // `where` is one of two column names written above, never outside input.
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT id, email, password_hash, first_name, last_name, created_at, "
                       "updated_at, last_sign_in_at FROM users WHERE %1 = ?")
            .arg(where),
        {value});
    // No row, for an unknown id or address, gives none rather than a throw; only the first row is
    // read.
    if (!query.next()) {
        return std::nullopt;
    }
    // Columns are read by position, so their order must match the SELECT list; a NULL
    // last_sign_in_at reads as 0.
    return UserRecord{query.value(0).toString(),   query.value(1).toString(),
                      query.value(2).toString(),   query.value(3).toString(),
                      query.value(4).toString(),   query.value(5).toLongLong(),
                      query.value(6).toLongLong(), query.value(7).toLongLong()};
}

void UserStore::create(const UserRecord& user) {
    // An address already taken breaks the UNIQUE constraint on email, which exec reports as
    // StorageFailure.
    m_database.exec(QStringLiteral("INSERT INTO users (id, email, password_hash, first_name, "
                                   "last_name, created_at, updated_at, last_sign_in_at) VALUES "
                                   "(?, ?, ?, ?, ?, ?, ?, ?)"),
                    {user.id, user.email.toLower(), user.passwordHash, user.firstName,
                     user.lastName, user.createdAt, user.updatedAt, user.lastSignInAt});
}

void UserStore::signedIn(const QString& id, qint64 nowMs) {
    // Both times get the same instant; an unknown id updates no row and raises nothing.
    m_database.exec(
        QStringLiteral("UPDATE users SET last_sign_in_at = ?, updated_at = ? WHERE id = ?"),
        {nowMs, nowMs, id});
}
