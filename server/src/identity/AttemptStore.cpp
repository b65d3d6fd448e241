/*
 * Persists sign-in and sign-up attempts, their e-mail codes and the counters that limit codes, one
 * SQL statement per call through the shared Database. create writes an attempt row, find reads it
 * back only together with the client that made it, and complete updates it. A code row keyed by
 * attempt id is replaced by setCode, counted by addFailure and deleted by removeCode. The
 * per-address counters (code_attempts, code_sends) are keyed by the lower-cased address, so
 * different capitalisations share one row, and purge deletes expired codes, abandoned attempts and
 * counters older than a day.
 */
#include "identity/AttemptStore.h"

#include "storage/Database.h"

namespace {

// Maps empty text to a null QString variant so the column stores SQL NULL rather than ''. find
// reads a NULL back through toString as an empty string, so empty and NULL round-trip.
QVariant nullable(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

}  // namespace

void AttemptStore::create(const AttemptRecord& a) {
    // Sign-ins and sign-ups live in separate tables with different columns. For a sign-up, the
    // record's userId is the created user and goes to created_user_id, which stays NULL until a
    // user exists.
    if (a.kind == AttemptRecord::Kind::signIn) {
        m_database.exec(QStringLiteral("INSERT INTO sign_ins (id, client_id, user_id, status, "
                                       "created_session_id, created_at, abandon_at, email) VALUES "
                                       "(?, ?, ?, ?, ?, ?, ?, ?)"),
                        {a.id, a.clientId, a.userId, a.status, nullable(a.createdSessionId),
                         a.createdAt, a.abandonAt, nullable(a.email)});
        return;
    }
    m_database.exec(QStringLiteral("INSERT INTO sign_ups (id, client_id, email, password_hash, "
                                   "first_name, last_name, status, created_user_id, "
                                   "created_session_id, created_at, abandon_at) VALUES (?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?)"),
                    {a.id, a.clientId, a.email, a.passwordHash, a.firstName, a.lastName, a.status,
                     nullable(a.userId), nullable(a.createdSessionId), a.createdAt, a.abandonAt});
}

// Matching on client_id as well as id means an attempt id presented by another client finds
// nothing. The value indexes below must follow the column order of each SELECT.
std::optional<AttemptRecord> AttemptStore::find(AttemptRecord::Kind kind, const QString& id,
                                                const QString& clientId) {
    AttemptRecord a;
    a.kind = kind;
    if (kind == AttemptRecord::Kind::signIn) {
        QSqlQuery query = m_database.exec(
            QStringLiteral("SELECT id, client_id, user_id, status, created_session_id, "
                           "created_at, abandon_at, email FROM sign_ins WHERE id = ? AND "
                           "client_id = ?"),
            {id, clientId});
        if (!query.next()) {
            return std::nullopt;
        }
        a.id = query.value(0).toString();
        a.clientId = query.value(1).toString();
        a.userId = query.value(2).toString();
        a.status = query.value(3).toString();
        a.createdSessionId = query.value(4).toString();
        a.createdAt = query.value(5).toLongLong();
        a.abandonAt = query.value(6).toLongLong();
        a.email = query.value(7).toString();
        return a;
    }
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT id, client_id, email, password_hash, first_name, last_name, status, "
                       "created_user_id, created_session_id, created_at, abandon_at FROM sign_ups "
                       "WHERE id = ? AND client_id = ?"),
        {id, clientId});
    if (!query.next()) {
        return std::nullopt;
    }
    a.id = query.value(0).toString();
    a.clientId = query.value(1).toString();
    a.email = query.value(2).toString();
    a.passwordHash = query.value(3).toString();
    a.firstName = query.value(4).toString();
    a.lastName = query.value(5).toString();
    a.status = query.value(6).toString();
    a.userId = query.value(7).toString();
    a.createdSessionId = query.value(8).toString();
    a.createdAt = query.value(9).toLongLong();
    a.abandonAt = query.value(10).toLongLong();
    return a;
}

// Updates by attempt id alone and leaves the other columns as create wrote them; a sign-in's
// user_id is not rewritten here.
void AttemptStore::complete(const AttemptRecord& a) {
    if (a.kind == AttemptRecord::Kind::signIn) {
        m_database.exec(QStringLiteral("UPDATE sign_ins SET status = ?, created_session_id = ? "
                                       "WHERE id = ?"),
                        {a.status, nullable(a.createdSessionId), a.id});
        return;
    }
    m_database.exec(QStringLiteral("UPDATE sign_ups SET status = ?, created_session_id = ?, "
                                   "created_user_id = ? WHERE id = ?"),
                    {a.status, nullable(a.createdSessionId), nullable(a.userId), a.id});
}

// An upsert: a second code for the same attempt overwrites the hash and expiry and sets failures
// and verified back to 0. Wrong guesses against an old code therefore don't count against the new
// one.
void AttemptStore::setCode(const CodeRecord& code) {
    m_database.exec(QStringLiteral("INSERT INTO codes (attempt_id, code_hash, expires_at, "
                                   "failures, verified) VALUES (?, ?, ?, 0, 0) ON CONFLICT "
                                   "(attempt_id) DO UPDATE SET code_hash = excluded.code_hash, "
                                   "expires_at = excluded.expires_at, failures = 0, verified = 0"),
                    {code.attemptId, code.codeHash, code.expiresAt});
}

std::optional<CodeRecord> AttemptStore::code(const QString& attemptId) {
    QSqlQuery query = m_database.exec(QStringLiteral("SELECT attempt_id, code_hash, expires_at, "
                                                     "failures, verified FROM codes WHERE "
                                                     "attempt_id = ?"),
                                      {attemptId});
    if (!query.next()) {
        return std::nullopt;
    }
    return CodeRecord{query.value(0).toString(), query.value(1).toString(),
                      query.value(2).toLongLong(), query.value(3).toInt(),
                      query.value(4).toInt() != 0};
}

// RETURNING gives the count after the increment, e.g. 3 after the third wrong code. When the
// attempt has no code row, nothing is updated and 0 comes back.
int AttemptStore::addFailure(const QString& attemptId) {
    QSqlQuery query = m_database.exec(QStringLiteral("UPDATE codes SET failures = failures + 1 "
                                                     "WHERE attempt_id = ? RETURNING failures"),
                                      {attemptId});
    return query.next() ? query.value(0).toInt() : 0;
}

std::pair<int, qint64> AttemptStore::countCodeAttempt(const QString& account, qint64 nowMs,
                                                      qint64 windowMs) {
    // A window that started before this cut-off is restarted. With nowMs 1,000,000 and windowMs
    // 600,000 the cut-off is 400,000: a row with since 350,000 resets to attempts 1 and since
    // 1,000,000, while a row with since 500,000 only gets attempts + 1 and keeps its start.
    const qint64 expired = nowMs - windowMs;
    QSqlQuery query = m_database.exec(
        QStringLiteral("INSERT INTO code_attempts (account, attempts, since) VALUES (?, 1, ?) "
                       "ON CONFLICT (account) DO UPDATE SET "
                       "attempts = CASE WHEN code_attempts.since < ? THEN 1 "
                       "ELSE code_attempts.attempts + 1 END, "
                       "since = CASE WHEN code_attempts.since < ? THEN excluded.since "
                       "ELSE code_attempts.since END RETURNING attempts, since"),
        {account.toLower(), nowMs, expired, expired});
    // A first attempt inserts and returns (1, nowMs); the fallback pair is used only when no row
    // comes back.
    return query.next() ? std::pair{query.value(0).toInt(), query.value(1).toLongLong()}
                        : std::pair{0, nowMs};
}

void AttemptStore::clearCodeAttempts(const QString& account) {
    m_database.exec(QStringLiteral("DELETE FROM code_attempts WHERE account = ?"),
                    {account.toLower()});
}

void AttemptStore::removeCode(const QString& attemptId) {
    m_database.exec(QStringLiteral("DELETE FROM codes WHERE attempt_id = ?"), {attemptId});
}

std::optional<qint64> AttemptStore::lastCodeSent(const QString& email) {
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT sent_at FROM code_sends WHERE email = ?"), {email.toLower()});
    if (!query.next()) {
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// Keeps only the latest send per address, which is what lastCodeSent reads.
void AttemptStore::codeSent(const QString& email, qint64 nowMs) {
    m_database.exec(QStringLiteral("INSERT INTO code_sends (email, sent_at) VALUES (?, ?) ON "
                                   "CONFLICT (email) DO UPDATE SET sent_at = excluded.sent_at"),
                    {email.toLower(), nowMs});
}

// Each table has its own cut-off: codes at their expiry, attempts at abandon_at, and the two
// per-address counters 24 h (86,400,000 ms) after their timestamp. After that, lastCodeSent
// answers none and the next countCodeAttempt inserts a new row.
void AttemptStore::purge(qint64 nowMs) {
    m_database.exec(QStringLiteral("DELETE FROM codes WHERE expires_at < ?"), {nowMs});
    m_database.exec(QStringLiteral("DELETE FROM sign_ins WHERE abandon_at < ?"), {nowMs});
    m_database.exec(QStringLiteral("DELETE FROM sign_ups WHERE abandon_at < ?"), {nowMs});
    m_database.exec(QStringLiteral("DELETE FROM code_sends WHERE sent_at < ?"),
                    {nowMs - 24 * 3600 * 1000});
    m_database.exec(QStringLiteral("DELETE FROM code_attempts WHERE since < ?"),
                    {nowMs - 24 * 3600 * 1000});
}
