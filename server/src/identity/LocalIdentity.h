#pragma once

#include <QHash>
#include <QJsonObject>
#include <memory>
#include <optional>

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "identity/AttemptStore.h"
#include "identity/ClientStore.h"
#include "identity/RateLimiter.h"
#include "identity/SecretHasher.h"
#include "identity/UserStore.h"

class Database;
class RsaKey;
class ServerLog;
class WallClock;
struct ServerConfig;

// The local identity: the part of Clerk's Frontend API that the application's sign-in client
// uses (sign-up with an e-mail code, sign-in by password or code, the rotating client token,
// session tokens and sign-out), and the JWKS of its signing key. There is no mail server:
// codes are written to the log. Handlers run on request workers.
class LocalIdentity {
public:
    LocalIdentity(const ServerConfig& config, Database& database, std::shared_ptr<const RsaKey> key,
                  QString issuer, QByteArray hashKey, const WallClock& clock, ServerLog& log);

    /// The largest form body accepted.
    static constexpr qint64 maxBodyBytes = 64 * 1024;

    /// True for the paths served here ("/v1/...", "/.well-known/jwks.json").
    static bool serves(const QString& path);
    /// The answer to a body larger than maxBodyBytes.
    static ApiResponse tooLarge();
    /// Answers one request; storage failures become 500.
    void handle(const ApiRequest& request, const Answer& answer);
    /// The e-mail address of a user; throws StorageFailure.
    std::optional<QString> emailOf(const QString& userId);
    /// Deletes abandoned attempts and expired codes; throws StorageFailure.
    void purge();
    /// A session token for a session of a user, as the tokens endpoint mints them.
    QString mint(const QString& userId, const QString& sessionId) const;

private:
    // One request under way.
    struct Call {
        const ApiRequest& request;
        QByteArray method;
        QHash<QString, QString> form;
        std::optional<ClientRecord> client;
        QByteArray newToken;
        bool clearToken = false;
        qint64 now = 0;
    };

    ApiResponse route(Call& call);
    std::optional<ApiResponse> checkRequest(Call& call) const;
    /// {"response": response, "client": the client as it now is}, with the new client token.
    ApiResponse reply(Call& call, const QJsonValue& response);
    QJsonValue clientJson(const ClientRecord& client);
    void establishClient(Call& call);
    void rotateToken(Call& call);
    /// Starts a session for the user on the call's client and makes it the active one.
    SessionRecord startSession(Call& call, const QString& userId);
    std::optional<ApiResponse> requireClient(const Call& call) const;

    // Sign-in and sign-up (LocalIdentitySignIn.cpp).
    /// A new attempt of this client (made if it has none yet), valid for the attempt lifetime;
    /// inside the caller's transaction.
    AttemptRecord newAttempt(Call& call, AttemptRecord::Kind kind);
    ApiResponse createSignIn(Call& call);
    /// The account of an address; for an address without one, a stand-in that every step of
    /// a sign-in answers for in the same way, so that sign-in does not tell who has an account.
    UserRecord accountOrStandIn(const QString& email, bool& exists);
    /// The 429 when the caller's address or the account has started too many attempts.
    std::optional<ApiResponse> limitCreations(const Call& call, const QString& email);
    /// The account a sign-in is for, or its stand-in; none when the account is gone.
    std::optional<UserRecord> signInAccount(const AttemptRecord& attempt, bool& exists);
    ApiResponse createSignUp(Call& call);
    /// Finds the caller's attempt when it is still open; otherwise the refusal to answer.
    std::optional<ApiResponse> openAttempt(Call& call, AttemptRecord::Kind kind, const QString& id,
                                           std::optional<AttemptRecord>& attempt);
    ApiResponse prepare(Call& call, AttemptRecord::Kind kind, const QString& id);
    ApiResponse attempt(Call& call, AttemptRecord::Kind kind, const QString& id);
    ApiResponse attemptReply(Call& call, const AttemptRecord& attempt,
                             const std::optional<CodeRecord>& code);
    /// Makes and stores a new code for the attempt, unless one went to the address too
    /// recently (the 429 then).
    std::optional<ApiResponse> sendCode(Call& call, const AttemptRecord& attempt,
                                        const QString& email, QString& code);
    void deliverCode(const QString& email, const QString& code);

    // Sessions (LocalIdentitySessions.cpp).
    ApiResponse sessionToken(Call& call, const QString& sessionId);
    ApiResponse touchSession(Call& call, const QString& sessionId);
    ApiResponse removeSession(Call& call, const QString& sessionId);
    ApiResponse removeAllSessions(Call& call);
    ApiResponse removeClient(Call& call);

    const ServerConfig& m_config;
    Database& m_database;
    std::shared_ptr<const RsaKey> m_key;
    QString m_issuer;
    SecretHasher m_hasher;
    const WallClock& m_clock;
    ServerLog& m_log;
    UserStore m_users;
    ClientStore m_clients;
    AttemptStore m_attempts;
    RateLimiter m_creations;
    RateLimiter m_accountCreations;
    RateLimiter m_codeAttempts;
};
