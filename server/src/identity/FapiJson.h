#pragma once

#include <QJsonObject>
#include <QList>
#include <optional>

#include "identity/IdentityRecords.h"

// The JSON of the Frontend API resources that the local identity serves.
class FapiJson {
public:
    /// An active session with its user and a fresh session token.
    struct LiveSession {
        SessionRecord session;
        UserRecord user;
        QString jwt;
    };
    /// A code sent for an attempt.
    struct Verification {
        QString status;
        int attempts = 0;
        qint64 expireAt = 0;
    };

    /// The instance settings: e-mail address and password, e-mail codes, one session.
    static QJsonObject environment(const QString& applicationName);
    static QJsonObject client(const ClientRecord& client, const QList<LiveSession>& sessions);
    static QJsonObject session(const SessionRecord& session, const std::optional<UserRecord>& user,
                               const QString& jwt);
    static QJsonObject user(const UserRecord& user);
    static QJsonObject signIn(const AttemptRecord& signIn, const UserRecord& user,
                              const std::optional<Verification>& verification);
    static QJsonObject signUp(const AttemptRecord& signUp,
                              const std::optional<Verification>& verification);
    /// "a***@example.com".
    static QString maskedEmail(const QString& email);
};
