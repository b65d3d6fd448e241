/*
 * Brings the schema to the newest version: versions() holds each version's statements in order,
 * index 0 being version 1, and apply runs each version not yet recorded in schema_migrations in a
 * transaction of its own, adding the record in that same transaction. A database recorded at a
 * higher version than this list knows is refused before anything changes. A version is identified
 * only by its position, so a group already applied somewhere is never run there again, even if its
 * statements change; new versions go at the end.
 */
#include "storage/Migrations.h"

#include <QStringList>

#include "WallClock.h"
#include "storage/Database.h"
#include "storage/SqlTransaction.h"
#include "storage/StorageFailure.h"

namespace {

// %SERIAL% becomes the dialect's auto-incrementing key.
const QList<QStringList>& versions() {
    // Built once, on first call; statements run in the order listed within a group.
    static const QList<QStringList> list{
        // 1: accounts of the local identity, settings and usage events.
        {
            "CREATE TABLE users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
            "password_hash TEXT, first_name TEXT, last_name TEXT, created_at BIGINT NOT NULL, "
            "updated_at BIGINT NOT NULL, last_sign_in_at BIGINT)",
            "CREATE TABLE clients (id TEXT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, "
            "last_active_session_id TEXT, created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL)",
            "CREATE TABLE sessions (id TEXT PRIMARY KEY, client_id TEXT NOT NULL, "
            "user_id TEXT NOT NULL, status TEXT NOT NULL, created_at BIGINT NOT NULL, "
            "updated_at BIGINT NOT NULL, expire_at BIGINT NOT NULL)",
            "CREATE INDEX sessions_by_client ON sessions (client_id)",
            "CREATE TABLE sign_ins (id TEXT PRIMARY KEY, client_id TEXT NOT NULL, "
            "user_id TEXT NOT NULL, status TEXT NOT NULL, created_session_id TEXT, "
            "created_at BIGINT NOT NULL, abandon_at BIGINT NOT NULL)",
            "CREATE TABLE sign_ups (id TEXT PRIMARY KEY, client_id TEXT NOT NULL, "
            "email TEXT NOT NULL, password_hash TEXT NOT NULL, first_name TEXT, last_name TEXT, "
            "status TEXT NOT NULL, created_user_id TEXT, created_session_id TEXT, "
            "created_at BIGINT NOT NULL, abandon_at BIGINT NOT NULL)",
            "CREATE TABLE codes (attempt_id TEXT PRIMARY KEY, code_hash TEXT NOT NULL, "
            "expires_at BIGINT NOT NULL, failures INTEGER NOT NULL, verified INTEGER NOT NULL)",
            "CREATE TABLE code_sends (email TEXT PRIMARY KEY, sent_at BIGINT NOT NULL)",
            "CREATE TABLE settings (user_id TEXT PRIMARY KEY, hold_delay DOUBLE PRECISION, "
            "language_code TEXT, play_sounds INTEGER, cleanup_enabled INTEGER, "
            "cleanup_model TEXT, shift_toggles_prompt_mode INTEGER, vocabulary TEXT, "
            "disabled_apps TEXT, disabled_sites TEXT, updated_at BIGINT NOT NULL)",
            "CREATE TABLE events (seq %SERIAL%, user_id TEXT NOT NULL, event_id TEXT NOT NULL, "
            "name TEXT NOT NULL, at DOUBLE PRECISION NOT NULL, properties TEXT NOT NULL, "
            "received_at BIGINT NOT NULL, UNIQUE (user_id, event_id))",
        },
        // 2: the address a sign-in was started for, which may have no account.
        {
            "ALTER TABLE sign_ins ADD COLUMN email TEXT",
        },
        // 3: e-mail code attempts per account, across codes and service processes.
        {
            "CREATE TABLE code_attempts (account TEXT PRIMARY KEY, attempts INTEGER NOT NULL, "
            "since BIGINT NOT NULL)",
        },
        // 4: rate-limited events (sign-ins started, codes tried), across service processes.
        {
            "CREATE TABLE rate_events (bucket TEXT NOT NULL, key TEXT NOT NULL, "
            "at BIGINT NOT NULL)",
            "CREATE INDEX rate_events_by_key ON rate_events (bucket, key, at)",
        },
        // 5: each user's number and size of events, kept beside them so that storing a batch
        // reads none of them back; the oldest of a user's events found through an index.
        {
            "CREATE TABLE event_totals (user_id TEXT PRIMARY KEY, events BIGINT NOT NULL, "
            "bytes BIGINT NOT NULL)",
            "INSERT INTO event_totals (user_id, events, bytes) SELECT user_id, COUNT(*), "
            "SUM(LENGTH(event_id) + LENGTH(name) + LENGTH(properties)) FROM events "
            "GROUP BY user_id",
            "CREATE INDEX events_by_user ON events (user_id, seq)",
        },
    };
    return list;
}

}  // namespace

int Migrations::latest() {
    // The number of groups is the newest version: 5 with the groups listed.
    return int(versions().size());
}

void Migrations::apply(Database& database, const WallClock& clock) {
    // IF NOT EXISTS lets this run on every start, outside any transaction.
    database.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations "
                       "(version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)"));
    // Substituted only where %SERIAL% appears, in the events table's seq column.
    const QString serial = database.dialect() == Database::Dialect::sqlite
                               ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                               : QStringLiteral("BIGSERIAL PRIMARY KEY");
    QSqlQuery newest = database.exec(QStringLiteral("SELECT MAX(version) FROM schema_migrations"));
    // MAX over an empty table is NULL, which toInt makes 0, so a fresh database starts at version
    // 1.
    const int found = newest.next() ? newest.value(0).toInt() : 0;
    // With found 6 and latest 5, this throws before any migration runs.
    if (found > latest()) {
        throw StorageFailure(
            QStringLiteral("it was migrated by a newer voxlin-server (schema %1; this one knows up "
                           "to %2). Run that version, or give this one another database.")
                .arg(found)
                .arg(latest())
                .toStdString());
    }
    for (int version = 1; version <= latest(); ++version) {
        // Each version commits on its own, so versions before a failing one stay applied.
        SqlTransaction transaction(database);
        if (database.dialect() == Database::Dialect::postgres) {
            // Several instances may start at once against one database.
            database.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7318201)"));
        }
        // Checked after the lock: another instance may have applied this version while this one
        // waited, and PostgreSQL releases a transaction-level advisory lock only when the
        // transaction ends.
        QSqlQuery done = database.exec(
            QStringLiteral("SELECT 1 FROM schema_migrations WHERE version = ?"), {version});
        if (done.next()) {
            continue;
        }
        // The statement is a copy, so replace leaves the shared list as it was.
        for (QString statement : versions()[version - 1]) {
            database.exec(statement.replace(QStringLiteral("%SERIAL%"), serial));
        }
        // Recorded in the same transaction as the version's statements, so the two commit
        // together.
        database.exec(
            QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"),
            {version, clock.nowMs()});
        transaction.commit();
    }
}
