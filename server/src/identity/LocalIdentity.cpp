/*
 * Serves the sign-in API and the public key set of the signing key. handle answers the key set at
 * once; any other request becomes a Call that route checks, rewrites by the _method override,
 * attaches to a client found by the keyed hash of its Authorization token, and dispatches by path
 * and method to the sign-in, sign-up and session handlers. Handlers share the Call, changing its
 * client, newToken and clearToken, and reply turns that state into the "client" body member and
 * the Authorization header. Storage failures thrown below route become 503 or 500. mint issues the
 * one-minute session tokens that client JSON and the tokens endpoint carry.
 */
#include "identity/LocalIdentity.h"

#include <QJsonArray>
#include <QRegularExpression>

#include "ServerConfig.h"
#include "ServerLog.h"
#include "WallClock.h"
#include "http/FormBody.h"
#include "identity/FapiError.h"
#include "identity/FapiJson.h"
#include "identity/Jwt.h"
#include "identity/Random.h"
#include "identity/RsaKey.h"
#include "storage/Database.h"
#include "storage/StorageFailure.h"

namespace {

// In seconds, unlike the millisecond times kept in the stores.
constexpr qint64 tokenLifetimeSeconds = 60;
const QString jwksPath = QStringLiteral("/.well-known/jwks.json");

// The value of an "Authorization" header that carries a client token, with or without
// "Bearer ".
QByteArray clientTokenOf(const QByteArray& header) {
    // "Bearer abc" and "abc" both give "abc". "Bearer" alone, which reply sends to clear a token,
    // gives empty; so does "Bearer " with nothing after it, because trimming leaves just "Bearer".
    QByteArray value = header.trimmed();
    if (value.startsWith("Bearer ")) {
        value = value.mid(7).trimmed();
    }
    return value == "Bearer" ? QByteArray() : value;
}

}  // namespace

// The two creation limiters share one configured limit but count under different names, one keyed
// by the caller's network address and one by the e-mail address, so neither fills the other.
LocalIdentity::LocalIdentity(const ServerConfig& config, Database& database,
                             std::shared_ptr<const RsaKey> key, QString issuer, QByteArray hashKey,
                             const WallClock& clock, ServerLog& log)
    : m_config(config),
      m_database(database),
      m_key(std::move(key)),
      m_issuer(std::move(issuer)),
      m_hasher(std::move(hashKey)),
      m_clock(clock),
      m_log(log),
      m_users(database),
      m_clients(database),
      m_attempts(database),
      m_creations(database, QStringLiteral("sign-in-address"), config.signInCreationsPer10s, 10000),
      m_accountCreations(database, QStringLiteral("sign-in-account"), config.signInCreationsPer10s,
                         10000),
      m_codeAttempts(database, QStringLiteral("code-address"), config.codeAttemptsPer10s, 10000) {}

bool LocalIdentity::serves(const QString& path) {
    // Every "/v1/" path is claimed, even one route then answers 404.
    return path.startsWith(QLatin1String("/v1/")) || path == jwksPath;
}

ApiResponse LocalIdentity::tooLarge() {
    return FapiError::make(413, "request_body_too_large",
                           QStringLiteral("The request is too large."));
}

std::optional<QString> LocalIdentity::emailOf(const QString& userId) {
    const auto user = m_users.byId(userId);
    return user ? std::optional<QString>(user->email) : std::nullopt;
}

// One clock reading is used for every store, so all purge against the same moment.
void LocalIdentity::purge() {
    const qint64 now = m_clock.nowMs();
    m_attempts.purge(now);
    m_clients.purge(now);
    for (RateLimiter* limiter : {&m_creations, &m_accountCreations, &m_codeAttempts}) {
        limiter->purge(now);
    }
}

// For now = 1,000 the token carries iat 1,000, nbf 990 and exp 1,060: it lives 60 seconds and is
// accepted by a verifier whose clock is up to ten seconds behind. jti is 20 hex characters from 10
// random bytes.
QString LocalIdentity::mint(const QString& userId, const QString& sessionId) const {
    const qint64 now = m_clock.nowSeconds();
    // Times are put in as double because a JSON number is held as one.
    const QJsonObject claims{{"sub", userId},
                             {"sid", sessionId},
                             {"iss", m_issuer},
                             {"iat", double(now)},
                             {"nbf", double(now - 10)},
                             {"exp", double(now + tokenLifetimeSeconds)},
                             {"jti", QString::fromLatin1(Random::bytes(10).toHex())},
                             {"v", 2}};
    return QString::fromLatin1(Jwt::sign(*m_key, claims));
}

void LocalIdentity::handle(const ApiRequest& request, const Answer& answer) {
    // The key set needs no client, version header or form body, so it is answered before any of
    // route's checks.
    if (request.path == jwksPath) {
        answer(ApiResponse::json({{"keys", QJsonArray{m_key->publicJwk()}}}));
        return;
    }
    // The method is copied so route can override it; the time is read once so every store call of
    // the request uses the same millisecond.
    Call call{request, request.method, {}, std::nullopt, {}, false, m_clock.nowMs()};
    ApiResponse response;
    try {
        response = route(call);
    } catch (const StorageFailure& failure) {
        // Only StorageFailure is caught here; the log entry names the escaped path.
        m_log.write(
            QStringLiteral("Storage failure on %1: %2")
                .arg(ServerLog::escaped(request.path), QString::fromStdString(failure.what())));
        // A full disk is passing: 503, which clients of this API take as "try again later",
        // with a code of its own so that it is not mistaken for a fault of the service.
        response = failure.full()
                       ? FapiError::make(503, "storage_full",
                                         QStringLiteral("The sign-in service has no room to "
                                                        "store this. Try again later."))
                       : FapiError::make(500, "internal_clerk_error",
                                         QStringLiteral("The sign-in service failed. Try again "
                                                        "later."));
    }
    // The client id goes on the response only when the request ended with a client; after
    // removeClient it has been reset, so none is set.
    if (call.client) {
        response.user = call.client->id;
    }
    answer(response);
}

std::optional<ApiResponse> LocalIdentity::checkRequest(Call& call) const {
    const ApiRequest& request = call.request;
    // Checks run in order and the first failure wins: a request lacking "_is_native" gets
    // native_api_disabled even if its body is not form-encoded.
    if (!request.query.hasQueryItem(QStringLiteral("_is_native"))) {
        return FapiError::make(400, "native_api_disabled",
                               QStringLiteral("Only native clients are served here."));
    }
    // The API version must come as the header and must not also appear in the query.
    if (!request.hasHeader("Clerk-API-Version") ||
        request.query.hasQueryItem(QStringLiteral("__clerk_api_version"))) {
        return FapiError::make(400, "api_version_invalid",
                               QStringLiteral("Send the API version as the Clerk-API-Version "
                                              "header, and only there."));
    }
    // An empty body passes whatever its Content-Type; startsWith lets through
    // "application/x-www-form-urlencoded; charset=utf-8".
    if (!request.body.isEmpty() &&
        !request.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
        return FapiError::make(400, "form_param_format_invalid",
                               QStringLiteral("The request body must be form-encoded."));
    }
    // Bodies over 65,536 bytes get 413 here too, whatever reached this far.
    if (request.body.size() > maxBodyBytes) {
        return tooLarge();
    }
    return std::nullopt;
}

ApiResponse LocalIdentity::route(Call& call) {
    if (auto refusal = checkRequest(call)) {
        return *refusal;
    }
    // Only POST can become DELETE or PATCH, and the value is upper-cased, so POST with
    // "_method=delete" is routed as DELETE while GET with it stays GET.
    const QString override = call.request.query.queryItemValue(QStringLiteral("_method")).toUpper();
    if (call.method == "POST" &&
        (override == QLatin1String("DELETE") || override == QLatin1String("PATCH"))) {
        call.method = override.toLatin1();
    }
    call.form = FormBody::parse(call.request.body);
    const QByteArray token = clientTokenOf(call.request.header("Authorization"));
    if (!token.isEmpty()) {
        // Only the keyed hash of a token is looked up, never the token itself; an unmatched token
        // leaves call.client empty.
        call.client = m_clients.byTokenHash(m_hasher.hash(token));
    }
    // A token that was sent but matches no client; the next lines still let such a caller start a
    // sign-in or sign-up.
    const bool unknownToken = !token.isEmpty() && !call.client;

    static const QRegularExpression attemptPath(
        QStringLiteral("^/v1/client/(sign_ins|sign_ups)/([A-Za-z0-9_]+)/([a-z_]+)$"));
    static const QRegularExpression sessionPath(
        QStringLiteral("^/v1/client/sessions/([A-Za-z0-9_]+)/([a-z_]+)$"));
    const QString& path = call.request.path;
    const QByteArray& method = call.method;
    if (path == QLatin1String("/v1/environment") && method == "GET") {
        return ApiResponse::json(FapiJson::environment(QStringLiteral("Voxlin")));
    }
    // A tokenless or unknown client may start a sign-in or sign-up: it gets a new client.
    if (path == QLatin1String("/v1/client/sign_ins") && method == "POST") {
        return createSignIn(call);
    }
    if (path == QLatin1String("/v1/client/sign_ups") && method == "POST") {
        return createSignUp(call);
    }
    // Without any token, reading the client is not an error: both members are null.
    if (path == QLatin1String("/v1/client") && method == "GET" && token.isEmpty()) {
        return ApiResponse::json({{"response", QJsonValue()}, {"client", QJsonValue()}});
    }
    // From here an unknown token is refused on every path, and a missing one on every "/v1/client"
    // path, so the handlers below may rely on call.client being set.
    if (unknownToken || (!call.client && path.startsWith(QLatin1String("/v1/client")))) {
        return FapiError::make(401, "authentication_invalid",
                               QStringLiteral("Unable to authenticate the request, you need to "
                                              "supply an active session."));
    }
    // The client goes in "response" here, with "client" null.
    if (path == QLatin1String("/v1/client") && method == "GET") {
        return ApiResponse::json(
            {{"response", clientJson(*call.client)}, {"client", QJsonValue()}});
    }
    if (path == QLatin1String("/v1/client") && method == "DELETE") {
        return removeClient(call);
    }
    if (path == QLatin1String("/v1/client/sessions") && method == "DELETE") {
        return removeAllSessions(call);
    }
    // Action names depend on the kind: POST /v1/client/sign_ins/sia_x/prepare_verification matches
    // the pattern but no action, and falls through to 404.
    if (const auto match = attemptPath.match(path); match.hasMatch() && method == "POST") {
        const auto kind = match.captured(1) == QLatin1String("sign_ins")
                              ? AttemptRecord::Kind::signIn
                              : AttemptRecord::Kind::signUp;
        const QString action = match.captured(3);
        const bool signIn = kind == AttemptRecord::Kind::signIn;
        if (action == QLatin1String(signIn ? "prepare_first_factor" : "prepare_verification")) {
            return prepare(call, kind, match.captured(2));
        }
        if (action == QLatin1String(signIn ? "attempt_first_factor" : "attempt_verification")) {
            return attempt(call, kind, match.captured(2));
        }
    }
    if (const auto match = sessionPath.match(path); match.hasMatch() && method == "POST") {
        const QString action = match.captured(2);
        if (action == QLatin1String("tokens")) {
            return sessionToken(call, match.captured(1));
        }
        if (action == QLatin1String("touch")) {
            return touchSession(call, match.captured(1));
        }
        if (action == QLatin1String("remove")) {
            return removeSession(call, match.captured(1));
        }
    }
    return FapiError::make(404, "resource_not_found",
                           QStringLiteral("The resource you are looking for does not exist."));
}

// Every handler answer passes through here, so the "client" member always shows the client as the
// Call now holds it, with fresh session tokens.
ApiResponse LocalIdentity::reply(Call& call, const QJsonValue& response) {
    ApiResponse answer =
        ApiResponse::json({{"response", response},
                           {"client", call.client ? clientJson(*call.client) : QJsonValue()}});
    // A new token wins over clearing; the client stores the header value as its next token.
    if (!call.newToken.isEmpty()) {
        answer.headers.emplaceBack("Authorization", call.newToken);
    } else if (call.clearToken) {
        // A bare "Bearer" tells the client to drop its token; clientTokenOf reads it back as no
        // token.
        answer.headers.emplaceBack("Authorization", "Bearer");
    }
    return answer;
}

// Each call mints a new token for every active session, so showing a client is never cached;
// sessions whose user no longer exists are left out.
QJsonValue LocalIdentity::clientJson(const ClientRecord& client) {
    QList<FapiJson::LiveSession> live;
    for (const SessionRecord& session : m_clients.activeSessions(client.id, m_clock.nowMs())) {
        const auto user = m_users.byId(session.userId);
        if (user) {
            live.append({session, *user, mint(user->id, session.id)});
        }
    }
    // Only this copy is changed: when the last active session is no longer live the shown id is
    // cleared, while the stored record keeps it.
    ClientRecord shown = client;
    const bool activeExists = std::any_of(live.cbegin(), live.cend(), [&](const auto& s) {
        return s.session.id == client.lastActiveSessionId;
    });
    if (!activeExists) {
        shown.lastActiveSessionId.clear();
    }
    return FapiJson::client(shown, live);
}

// A client that already exists keeps its token. A new one gets a random token of which only the
// keyed hash is stored; the plain token leaves through reply's header.
void LocalIdentity::establishClient(Call& call) {
    if (call.client) {
        return;
    }
    call.newToken = Random::token();
    call.client = m_clients.create(m_hasher.hash(call.newToken), call.now);
}

// Precondition: call.client is set. The new token reaches the client only through reply.
void LocalIdentity::rotateToken(Call& call) {
    call.newToken = Random::token();
    m_clients.rotate(call.client->id, m_hasher.hash(call.newToken), call.now);
}

// 7 days = 604,800,000 ms. Steps in order: end the client's other sessions as "replaced", create
// the new one, make it the active session in the store and in the Call so reply shows it, record
// the sign-in time, and give the client a new token. Callers run this inside their own
// transaction.
SessionRecord LocalIdentity::startSession(Call& call, const QString& userId) {
    constexpr qint64 sessionLifetimeMs = 7LL * 24 * 3600 * 1000;
    // One session per client: a new sign-in replaces what was there.
    m_clients.endSessions(call.client->id, QStringLiteral("replaced"), call.now);
    const SessionRecord session =
        m_clients.createSession(call.client->id, userId, call.now, sessionLifetimeMs);
    m_clients.setLastActive(call.client->id, session.id, call.now);
    call.client->lastActiveSessionId = session.id;
    m_users.signedIn(userId, call.now);
    rotateToken(call);
    return session;
}

// The 401 a handler returns when it runs without a client.
std::optional<ApiResponse> LocalIdentity::requireClient(const Call& call) const {
    if (call.client) {
        return std::nullopt;
    }
    return FapiError::make(401, "authentication_invalid",
                           QStringLiteral("Unable to authenticate the request."));
}
