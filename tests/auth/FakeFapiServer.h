#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QUrl>
#include <optional>

#include "TestHttpServer.h"

class Clock;

// An in-memory Frontend API on loopback, enough for a native client: instance settings,
// clients identified by rotating client tokens, password and e-mail-code sign-in (with Device
// Trust), sign-up with e-mail verification, sessions with RS256 session tokens and sign-out.
// Every code it e-mails is 424242. Times come from the given clock's wall time. It checks
// the conventions of every request and fails the running test on a broken one.
class FakeFapiServer {
public:
    static inline const QString code = QStringLiteral("424242");
    static inline const QString keyId = QStringLiteral("ins_test");

    explicit FakeFapiServer(Clock& clock);

    bool start();
    /// Nobody answers until restart().
    void stop();
    bool restart();
    QUrl baseUrl() const;
    /// "pk_test_" and the unpadded base64 of "127.0.0.1:<port>$".
    QString publishableKey() const;

    /// An account that can sign in; returns its user id.
    QString addUser(const QString& email, const QString& password, const QString& firstName = {},
                    const QString& lastName = {});

    // Switches.
    /// A password sign-in on a client that never completed a sign-in needs an e-mail code.
    bool deviceTrust = false;
    /// The status such a sign-in gets (older instances say "needs_second_factor").
    QString untrustedStatus = QStringLiteral("needs_client_trust");
    int tokenLifetime = 60;
    /// A new client token on every reply that concerns a client, not only on sign-in.
    bool rotateOnEveryReply = false;
    /// The next reply carries this "Authorization" value, clearing the client.
    std::optional<QByteArray> clearTokenWith;
    /// Error replies carry the client as meta.client.
    bool metaClientOnErrors = false;
    /// Completing a sign-in makes its session the active one (off: the client must touch it).
    bool activateSessions = true;
    /// Every request to the path (below "/v1") gets 429 with this Retry-After; 0 lifts it.
    void rateLimit(const QString& path, int retryAfter);
    /// The next request to the path fails with this error.
    void failNext(const QString& path, int status, const QString& code,
                  const QString& message = {});
    /// Every session expires: tokens get 401 signed_out, the clients keep no session.
    void expireSessions();

    // What happened.
    struct Seen {
        QByteArray method;
        QString path;
        QMap<QString, QString> form;
        std::optional<QByteArray> authorization;
        ServedRequest raw;
    };
    const QList<Seen>& requests() const { return m_requests; }
    /// How many requests went to the path (below "/v1", or "/.well-known/...").
    int count(const QString& path) const;
    /// The client token most recently handed out.
    QByteArray lastIssuedToken() const { return m_lastIssued; }

private:
    struct Session {
        QString id;
        QString userId;
        QString status = QStringLiteral("active");
        QString jwt;
    };
    struct Client {
        QString id;
        QList<Session> sessions;
        QString lastActiveSessionId;
        bool trusted = false;
    };
    struct User {
        QString id;
        QString emailId;
        QString email;
        QString password;
        QString firstName;
        QString lastName;
    };
    struct Attempt {  // a sign-in or a sign-up
        QString id;
        QString clientId;
        QString userId;
        QString status;
        bool secondFactor = false;
        std::optional<qint64> codeSentAt;
        int failures = 0;
        QString createdSessionId;
        User newUser;  // sign-up only
    };
    struct Exchange {
        Seen seen;
        QString clientId;
        std::optional<QByteArray> setAuthorization;
    };
    using Reply = ScriptedReply;

    Reply handle(const ServedRequest& request);
    Reply route(Exchange& exchange);
    Reply signInCreate(Exchange& exchange);
    Reply signInStep(Exchange& exchange, const QString& id, const QString& action);
    Reply signUpCreate(Exchange& exchange);
    Reply signUpStep(Exchange& exchange, const QString& id, const QString& action);
    Reply sessionAction(Exchange& exchange, const QString& id, const QString& action);
    std::optional<Reply> checkCode(Exchange& exchange, Attempt& attempt);
    void completeAttempt(Exchange& exchange, Attempt& attempt);

    Client* client(const Exchange& exchange);
    Client& establishClient(Exchange& exchange);
    void issueToken(Exchange& exchange, const QString& clientId);
    QString mintJwt(const Session& session) const;
    qint64 nowMs() const;
    QString nextId(const QString& prefix);

    Reply json(Exchange& exchange, int status, const QJsonObject& body);
    Reply envelope(Exchange& exchange, const QJsonValue& response);
    Reply error(Exchange& exchange, int status, const QString& code, const QString& message = {},
                const QString& param = {});
    QJsonObject clientJson(const Client& client) const;
    QJsonObject sessionJson(const Session& session) const;
    QJsonObject userJson(const User& user) const;
    QJsonObject signInJson(const Attempt& attempt) const;
    QJsonObject signUpJson(const Attempt& attempt) const;
    QJsonObject emailFactor(const User& user) const;
    static QJsonObject environmentJson();

    Clock& m_clock;
    TestHttpServer m_http;
    quint16 m_port = 0;
    int m_nextId = 0;
    QHash<QByteArray, QString> m_tokens;  // client token -> client id
    QHash<QString, Client> m_clients;
    QHash<QString, User> m_users;
    QHash<QString, Attempt> m_signIns;
    QHash<QString, Attempt> m_signUps;
    QHash<QString, int> m_rateLimits;
    QHash<QString, QJsonObject> m_failures;
    QList<Seen> m_requests;
    QByteArray m_lastIssued;
};
