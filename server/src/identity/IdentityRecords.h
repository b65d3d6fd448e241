#pragma once

#include <QString>

// The rows of the local identity, as the stores hand them out.
struct UserRecord {
    QString id;
    QString email;
    QString passwordHash;
    QString firstName;
    QString lastName;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    qint64 lastSignInAt = 0;

    /// The id of the user's one e-mail address.
    QString emailAddressId() const { return QStringLiteral("idn_") + id.mid(5); }
};

// A device signed in through one client token.
struct ClientRecord {
    QString id;
    QString lastActiveSessionId;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
};

struct SessionRecord {
    QString id;
    QString clientId;
    QString userId;
    /// "active", "removed", "ended" or "expired".
    QString status;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    qint64 expireAt = 0;
};

// A sign-in or sign-up under way.
struct AttemptRecord {
    enum class Kind { signIn, signUp } kind = Kind::signIn;
    QString id;
    QString clientId;
    /// The user signing in; for a sign-up, the user created once it completed.
    QString userId;
    /// The address of a sign-up.
    QString email;
    QString passwordHash;
    QString firstName;
    QString lastName;
    /// Sign-in: "needs_first_factor" or "complete"; sign-up: "missing_requirements" or
    /// "complete".
    QString status;
    QString createdSessionId;
    qint64 createdAt = 0;
    qint64 abandonAt = 0;
};

// The e-mail code of an attempt, kept as a keyed hash.
struct CodeRecord {
    QString attemptId;
    QString codeHash;
    qint64 expiresAt = 0;
    int failures = 0;
    bool verified = false;
};
