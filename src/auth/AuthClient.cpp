#include "AuthClient.h"

#include <QPointer>

#include "AuthError.h"
#include "PublishableKey.h"
#include "SecretStore.h"
#include "platform/Log.h"
#include "service/TransportError.h"

namespace {

const QString clientTokenKey = QStringLiteral("clientToken");

// Awaits a store operation on its own, so a slow keyring holds up no request.
QCoro::Task<> logFailure(QCoro::Task<Result<void>> operation, const char* what) {
    const Result<void> done = co_await operation;
    if (!done) {
        qCWarning(logGeneral, "Voxlin: the sign-in could not be %s (%s)", what,
                  qUtf8Printable(done.error().description));
    }
}

}  // namespace

AuthClient::AuthClient(HttpTransport& transport, SecretStore& secrets, Clock& clock,
                       QString userAgent, QObject* parent)
    : AuthSession(parent),
      m_secrets(secrets),
      m_fapi(transport, std::move(userAgent)),
      m_tokens(clock),
      m_configError(
          AuthError::make(AuthError::notConfigured, QStringLiteral("Sign-in is not configured."))) {
    // The session seam speaks for the same two changes.
    connect(this, &AuthClient::isLoadedChanged, this, &AuthSession::loadedChanged);
    connect(this, &AuthClient::currentUserChanged, this, &AuthSession::userChanged);
}

AuthClient::~AuthClient() = default;

void AuthClient::configure(const QString& publishableKey, const QString& keychainService) {
    m_keychainService = keychainService;
    m_tokenRead.reset();
    auto key = PublishableKey::parse(publishableKey);
    if (!key) {
        m_configError = key.error();
        return;
    }
    m_configError.reset();
    m_fapi.setBaseUrl(key->baseUrl());
}

QCoro::Task<Result<void>> AuthClient::load() {
    QPointer<AuthClient> self(this);
    // Both requests are under way before either is awaited.
    auto environmentTask = call("GET", QStringLiteral("/environment"));
    auto clientTask = refreshClient();
    const auto environment = co_await environmentTask;
    const auto client = co_await clientTask;
    if (!self) {
        co_return Error::cancelled();
    }
    if (!environment) {
        co_return environment.error();
    }
    if (!environment->ok()) {
        co_return AuthError::fromReply(*environment);
    }
    const bool wasLoaded = isLoaded();
    m_environment = environment->body;
    if (isLoaded() != wasLoaded) {
        emit isLoadedChanged();
    }
    co_return client;
}

QCoro::Task<Result<void>> AuthClient::refreshClient() {
    QPointer<AuthClient> self(this);
    const auto reply = co_await call("GET", QStringLiteral("/client"));
    if (!self) {
        co_return Error::cancelled();
    }
    if (!reply) {
        co_return reply.error();
    }
    if (reply->status == 401) {
        // The stored client token names no client any more: start afresh without it.
        forgetClientToken();
        setClient({});
        co_return Result<void>();
    }
    if (!reply->ok()) {
        co_return AuthError::fromReply(*reply);
    }
    // This answer carries the client as its resource; null means there is none.
    setClient(ClientState::fromJson(reply->response()));
    co_return Result<void>();
}

QCoro::Task<Result<FapiReply>> AuthClient::call(QByteArray method, QString path,
                                                std::optional<FapiForm> form) {
    if (m_configError) {
        co_return *m_configError;
    }
    QPointer<AuthClient> self(this);
    co_await readClientToken();
    if (!self) {
        co_return Error::cancelled();
    }
    auto reply = co_await m_fapi.send(method, path, form);
    if (!self) {
        co_return Error::cancelled();
    }
    if (!reply) {
        co_return reply.error();
    }
    if (reply->authorization) {
        adoptClientToken(*reply->authorization);
    }
    if (reply->client) {
        adoptClient(*reply->client);
    }
    if (reply->ok() && !reply->readable) {
        co_return AuthError::make(
            AuthError::unreadableReply,
            QStringLiteral("The sign-in service sent a reply that could not be read."));
    }
    co_return reply;
}

QCoro::Task<void> AuthClient::readClientToken() {
    if (m_tokenRead) {
        co_await m_tokenRead->wait();
        co_return;
    }
    Flight<bool> flight;
    m_tokenRead = flight;
    QPointer<AuthClient> self(this);
    const auto stored = co_await m_secrets.read(m_keychainService, clientTokenKey);
    if (self && stored && *stored) {
        m_fapi.setClientToken(stored->value().toLatin1());
    } else if (self && !stored) {
        qCWarning(logGeneral, "Voxlin: the saved sign-in could not be read (%s)",
                  qUtf8Printable(stored.error().description));
    }
    flight.finish(true);
}

void AuthClient::adoptClientToken(const QByteArray& header) {
    // An empty value or a bare "Bearer" is the server clearing the client.
    if (header.isEmpty() || header == "Bearer") {
        forgetClientToken();
        return;
    }
    if (m_fapi.clientToken() == header) {
        return;
    }
    m_fapi.setClientToken(header);
    logFailure(m_secrets.write(m_keychainService, clientTokenKey, QString::fromLatin1(header)),
               "saved");
}

void AuthClient::forgetClientToken() {
    m_fapi.setClientToken(std::nullopt);
    logFailure(m_secrets.remove(m_keychainService, clientTokenKey), "deleted");
}

void AuthClient::adoptClient(const QJsonObject& client) {
    setClient(ClientState::fromJson(client));
}

void AuthClient::setClient(ClientState client) {
    const bool wasLoaded = isLoaded();
    const std::optional<AuthUser> oldUser = m_client.user;
    if (client.sessionId != m_client.sessionId) {
        m_tokens.clear();
    }
    m_client = std::move(client);
    m_clientArrived = true;
    if (m_client.user != oldUser) {
        emit currentUserChanged();
    }
    if (isLoaded() != wasLoaded) {
        emit isLoadedChanged();
    }
}

QCoro::Task<Result<std::optional<QString>>> AuthClient::sessionToken(double expirationBuffer) {
    const QString sessionId = m_client.sessionId;
    if (sessionId.isEmpty()) {
        co_return std::optional<QString>();
    }
    // WORKAROUND: g++ 12 destroys a capturing lambda twice when the closure is a temporary
    // inside a co_await expression (its captures are freed twice), so it gets a name first.
    SessionTokenCache::Mint mintOne = [this, sessionId] {
        return mint(sessionId);
    };
    co_return co_await m_tokens.token(sessionId, expirationBuffer, mintOne);
}

QCoro::Task<Result<std::optional<QString>>> AuthClient::mint(QString sessionId) {
    QPointer<AuthClient> self(this);
    // WORKAROUND: g++ 12 rejects a braced list of QStringLiterals inside a co_await
    // expression ("array used as initializer"), so forms are built beforehand.
    const FapiForm form{{QStringLiteral("organization_id"), QString()}};
    const auto reply =
        co_await call("POST", QStringLiteral("/client/sessions/%1/tokens").arg(sessionId), form);
    if (!self) {
        co_return Error::cancelled();
    }
    if (!reply) {
        co_return reply.error();
    }
    if (reply->ok()) {
        const QString jwt = reply->body.value(QStringLiteral("jwt")).toString();
        if (jwt.isEmpty()) {
            co_return AuthError::make(
                AuthError::unreadableReply,
                QStringLiteral("The sign-in service sent a reply that could not be read."));
        }
        co_return std::optional<QString>(jwt);
    }
    if ((reply->status == 401 || reply->status == 404) && hasCurrentUser()) {
        // The session may have ended at the server: the client says whether anyone is left.
        co_await refreshClient();
        if (!self) {
            co_return Error::cancelled();
        }
    }
    if ((reply->status == 401 || reply->status == 404) && !hasCurrentUser()) {
        co_return std::optional<QString>();
    }
    co_return AuthError::fromReply(*reply);
}

QCoro::Task<Result<void>> AuthClient::signOut() {
    QPointer<AuthClient> self(this);
    const QString sessionId = m_client.sessionId;
    m_tokens.clear();
    m_attempt = {};
    if (sessionId.isEmpty()) {
        co_return Result<void>();
    }
    const auto reply =
        co_await call("POST", QStringLiteral("/client/sessions/%1/remove").arg(sessionId));
    if (!self) {
        co_return Error::cancelled();
    }
    Result<void> outcome;
    if (!reply) {
        outcome = reply.error();
    } else if (!reply->ok()) {
        outcome = AuthError::fromReply(*reply);
    }
    const bool unreached =
        !outcome && (TransportError::isTransport(outcome.error()) ||
                     (outcome.error().domain == AuthError::domain &&
                      (outcome.error().code == 429 || outcome.error().code >= 500)));
    if (unreached) {
        // The session may live on at the server. Without the client token it cannot come back
        // at the next start, and nobody can use it.
        forgetClientToken();
    }
    if (m_client.sessionId == sessionId) {
        ClientState local = m_client;
        local.sessionId.clear();
        local.user.reset();
        local.lastActiveToken.clear();
        setClient(local);
    }
    co_return outcome;
}
