#pragma once

#include <optional>

#include "identity/IdentityRecords.h"

class Database;

// Sign-ins and sign-ups under way, and their e-mail codes. Every operation throws
// StorageFailure when the database fails.
class AttemptStore {
public:
    explicit AttemptStore(Database& database) : m_database(database) {}

    void create(const AttemptRecord& attempt);
    /// The attempt of that kind and id made by the client.
    std::optional<AttemptRecord> find(AttemptRecord::Kind kind, const QString& id,
                                      const QString& clientId);
    /// Records the outcome: status, created session and (sign-up) created user.
    void complete(const AttemptRecord& attempt);

    /// Replaces the attempt's code.
    void setCode(const CodeRecord& code);
    std::optional<CodeRecord> code(const QString& attemptId);
    /// Counts a wrong code and answers how many there were.
    int addFailure(const QString& attemptId);
    void removeCode(const QString& attemptId);
    /// Counts a code attempt for the account (its address) within a window that starts at its
    /// first attempt; answers the count and when the window started.
    std::pair<int, qint64> countCodeAttempt(const QString& account, qint64 nowMs, qint64 windowMs);
    /// Forgets the account's attempts (its code was right).
    void clearCodeAttempts(const QString& account);
    /// When a code was last sent to the address; none when never.
    std::optional<qint64> lastCodeSent(const QString& email);
    void codeSent(const QString& email, qint64 nowMs);

    /// Deletes attempts abandoned before now, and codes that expired.
    void purge(qint64 nowMs);

private:
    Database& m_database;
};
