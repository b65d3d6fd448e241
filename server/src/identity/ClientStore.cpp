/*
 * Stores clients and their sessions in two tables through the shared Database. A client is found
 * only by the hash of its token, which rotate replaces. Sessions belong to a client through
 * client_id and change status through setSessionStatus or endSessions, both of which stamp
 * updated_at. purge relies on those stamps to delete ended sessions, and then clients left without
 * sessions, a day after their last change.
 */
#include "identity/ClientStore.h"

#include "identity/Random.h"
#include "storage/Database.h"

namespace {

// Shared by the SELECTs and the INSERT, so sessionOf's indexes 0–6 follow the same order as the
// values createSession writes.
const QString sessionColumns =
    QStringLiteral("id, client_id, user_id, status, created_at, updated_at, expire_at");

SessionRecord sessionOf(const QSqlQuery& query) {
    return {query.value(0).toString(),  query.value(1).toString(),   query.value(2).toString(),
            query.value(3).toString(),  query.value(4).toLongLong(), query.value(5).toLongLong(),
            query.value(6).toLongLong()};
}

}  // namespace

std::optional<ClientRecord> ClientStore::byTokenHash(const QString& tokenHash) {
    QSqlQuery query = m_database.exec(QStringLiteral("SELECT id, last_active_session_id, "
                                                     "created_at, updated_at FROM clients WHERE "
                                                     "token_hash = ?"),
                                      {tokenHash});
    if (!query.next()) {
        return std::nullopt;
    }
    return ClientRecord{query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toLongLong(), query.value(3).toLongLong()};
}

ClientRecord ClientStore::create(const QString& tokenHash, qint64 nowMs) {
    // A new client has no last active session, and its created and updated times are both now.
    const ClientRecord client{Random::id(QStringLiteral("client_")), {}, nowMs, nowMs};
    m_database.exec(QStringLiteral("INSERT INTO clients (id, token_hash, created_at, updated_at) "
                                   "VALUES (?, ?, ?, ?)"),
                    {client.id, tokenHash, nowMs, nowMs});
    return client;
}

void ClientStore::rotate(const QString& clientId, const QString& tokenHash, qint64 nowMs) {
    // Once the hash is replaced, the old token no longer matches, so byTokenHash finds nothing for
    // it.
    m_database.exec(
        QStringLiteral("UPDATE clients SET token_hash = ?, updated_at = ? WHERE id = ?"),
        {tokenHash, nowMs, clientId});
}

void ClientStore::remove(const QString& clientId) {
    // Sessions are deleted first, so no session row is left naming a deleted client.
    m_database.exec(QStringLiteral("DELETE FROM sessions WHERE client_id = ?"), {clientId});
    m_database.exec(QStringLiteral("DELETE FROM clients WHERE id = ?"), {clientId});
}

void ClientStore::purge(qint64 nowMs) {
    // A day after they ended: sessions signed out or expired, then clients left without one
    // (a sign-in started and never finished makes one).
    constexpr qint64 dayMs = 24LL * 3600 * 1000;
    // With a day of 86,400,000 ms: a session that expired over a day ago is deleted whatever its
    // status. A session that is not active is deleted once unchanged for a day, even if its expiry
    // lies ahead.
    m_database.exec(QStringLiteral("DELETE FROM sessions WHERE expire_at < ? OR (status <> "
                                   "'active' AND updated_at < ?)"),
                    {nowMs - dayMs, nowMs - dayMs});
    // Runs after the sessions delete, so a client whose last sessions just went is removed in the
    // same pass if it was also last updated over a day ago.
    m_database.exec(
        QStringLiteral("DELETE FROM clients WHERE updated_at < ? AND NOT EXISTS "
                       "(SELECT 1 FROM sessions WHERE sessions.client_id = clients.id)"),
        {nowMs - dayMs});
}

void ClientStore::setLastActive(const QString& clientId, const QString& sessionId, qint64 nowMs) {
    m_database.exec(
        QStringLiteral("UPDATE clients SET last_active_session_id = ?, updated_at = "
                       "? WHERE id = ?"),
        {sessionId.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(sessionId),
         nowMs, clientId});
}

QList<SessionRecord> ClientStore::activeSessions(const QString& clientId, qint64 nowMs) {
    // expire_at must be strictly later than now, so a session expiring at exactly nowMs is left
    // out.
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT %1 FROM sessions WHERE client_id = ? AND status = 'active' AND "
                       "expire_at > ? ORDER BY created_at")
            .arg(sessionColumns),
        {clientId, nowMs});
    QList<SessionRecord> sessions;
    while (query.next()) {
        sessions << sessionOf(query);
    }
    return sessions;
}

std::optional<SessionRecord> ClientStore::session(const QString& clientId,
                                                  const QString& sessionId) {
    QSqlQuery query =
        m_database.exec(QStringLiteral("SELECT %1 FROM sessions WHERE client_id = ? AND id = ?")
                            .arg(sessionColumns),
                        {clientId, sessionId});
    if (!query.next()) {
        return std::nullopt;
    }
    return sessionOf(query);
}

SessionRecord ClientStore::createSession(const QString& clientId, const QString& userId,
                                         qint64 nowMs, qint64 lifetimeMs) {
    // The session starts active, with created and updated times of now, and expires lifetimeMs
    // later, e.g. now + 604,800,000 for a seven-day lifetime.
    const SessionRecord session{Random::id(QStringLiteral("sess_")),
                                clientId,
                                userId,
                                QStringLiteral("active"),
                                nowMs,
                                nowMs,
                                nowMs + lifetimeMs};
    m_database.exec(QStringLiteral("INSERT INTO sessions (%1) VALUES (?, ?, ?, ?, ?, ?, ?)")
                        .arg(sessionColumns),
                    {session.id, session.clientId, session.userId, session.status,
                     session.createdAt, session.updatedAt, session.expireAt});
    return session;
}

void ClientStore::setSessionStatus(const QString& sessionId, const QString& status, qint64 nowMs) {
    m_database.exec(QStringLiteral("UPDATE sessions SET status = ?, updated_at = ? WHERE id = ?"),
                    {status, nowMs, sessionId});
}

void ClientStore::endSessions(const QString& clientId, const QString& status, qint64 nowMs) {
    // Only active rows change, so sessions already ended keep their status and the updated_at from
    // which purge counts.
    m_database.exec(QStringLiteral("UPDATE sessions SET status = ?, updated_at = ? WHERE "
                                   "client_id = ? AND status = 'active'"),
                    {status, nowMs, clientId});
}
