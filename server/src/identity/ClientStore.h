#pragma once

#include <QList>
#include <optional>

#include "identity/IdentityRecords.h"

class Database;

// Clients (one per device, found by the hash of its client token) and their sessions.
// Every operation throws StorageFailure when the database fails.
class ClientStore {
public:
    explicit ClientStore(Database& database) : m_database(database) {}

    std::optional<ClientRecord> byTokenHash(const QString& tokenHash);
    ClientRecord create(const QString& tokenHash, qint64 nowMs);
    /// Replaces the client's token.
    void rotate(const QString& clientId, const QString& tokenHash, qint64 nowMs);
    /// Deletes the client and its sessions.
    void remove(const QString& clientId);
    /// Forgets sessions a day after they ended and clients a day after their last session.
    void purge(qint64 nowMs);
    /// Sets (or with an empty id clears) the client's last active session.
    void setLastActive(const QString& clientId, const QString& sessionId, qint64 nowMs);

    /// The client's sessions that are active and not past their expiry, oldest first.
    QList<SessionRecord> activeSessions(const QString& clientId, qint64 nowMs);
    /// One of the client's sessions, whatever its status.
    std::optional<SessionRecord> session(const QString& clientId, const QString& sessionId);
    SessionRecord createSession(const QString& clientId, const QString& userId, qint64 nowMs,
                                qint64 lifetimeMs);
    void setSessionStatus(const QString& sessionId, const QString& status, qint64 nowMs);
    /// Gives every active session of the client the status.
    void endSessions(const QString& clientId, const QString& status, qint64 nowMs);

private:
    Database& m_database;
};
