/*
 * Serves a loopback HTTP endpoint that mimics an auth frontend for tests, keeping users, clients,
 * sessions, attempts and client tokens in memory. handle records each request, enforces the
 * native-client conventions, resolves the Authorization token to a client, and applies any rate
 * limit or one-shot failure before route picks the endpoint. Client tokens rotate and come back in
 * the Authorization reply header. Session JWTs are RS256-signed with the shared RsaKey, and every
 * timestamp comes from the injected Clock so tests can move time. Public flags such as
 * rotateOnEveryReply, clearTokenWith and metaClientOnErrors change replies between requests.
 */
#include "FakeFapiServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <QUrlQuery>

#include "RsaKey.h"
#include "platform/Clock.h"

namespace {

// Form decoding as servers do it: "+" is a space.
QMap<QString, QString> decodeForm(QByteArray body) {
    // "+" is replaced before percent-decoding, so a literal plus must arrive as %2B. For example,
    // "name=Ada+L&flag" gives {"name": "Ada L", "flag": null string}, and a repeated key keeps its
    // last value.
    QMap<QString, QString> form;
    body.replace('+', ' ');
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype equals = pair.indexOf('=');
        form.insert(QUrl::fromPercentEncoding(pair.left(equals)),
                    equals < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return form;
}

}  // namespace

FakeFapiServer::FakeFapiServer(Clock& clock) : m_clock(clock) {
    // Every request, including the key-set one, goes through handle.
    m_http.setHandler([this](const ServedRequest& request) { return handle(request); });
    RsaKey::shared();  // generated now, not while a client waits for an answer
}

bool FakeFapiServer::start() {
    // The port is kept so that restart can listen again on the same one; start itself cannot fail.
    m_port = m_http.port();  // listening since it was made
    return true;
}

void FakeFapiServer::stop() {
    m_http.close();
}

// Reusing the port keeps baseUrl and publishableKey valid for a client configured before stop.
bool FakeFapiServer::restart() {
    return m_http.listen(m_port);
}

QUrl FakeFapiServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QString FakeFapiServer::publishableKey() const {
    const QByteArray host = "127.0.0.1:" + QByteArray::number(m_port) + "$";
    return QStringLiteral("pk_test_") +
           QString::fromLatin1(host.toBase64(QByteArray::OmitTrailingEquals));
}

QString FakeFapiServer::addUser(const QString& email, const QString& password,
                                const QString& firstName, const QString& lastName) {
    User user{nextId("user_"), nextId("idn_"), email, password, firstName, lastName};
    m_users.insert(user.id, user);
    return user.id;
}

// The limit applies to the path after "/v1" stripping and lasts until called again with zero or
// less.
void FakeFapiServer::rateLimit(const QString& path, int retryAfter) {
    if (retryAfter > 0) {
        m_rateLimits.insert(path, retryAfter);
    } else {
        m_rateLimits.remove(path);
    }
}

void FakeFapiServer::failNext(const QString& path, int status, const QString& code,
                              const QString& message) {
    // One pending failure per path: handle takes it out on the first matching request, and a
    // second call before then replaces it.
    m_failures.insert(path, QJsonObject{{"status", status}, {"code", code}, {"message", message}});
}

// Client tokens stay valid, so requests still authenticate, but the tokens action now answers
// signed_out and clientJson lists no sessions.
void FakeFapiServer::expireSessions() {
    for (Client& client : m_clients) {
        for (Session& session : client.sessions) {
            session.status = QStringLiteral("expired");
        }
        client.lastActiveSessionId.clear();
    }
}

// Requests are recorded before any check, so rejected and rate-limited requests count too.
int FakeFapiServer::count(const QString& path) const {
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(),
                                          [&](const Seen& seen) { return seen.path == path; }));
}

FakeFapiServer::Reply FakeFapiServer::handle(const ServedRequest& request) {
    Exchange exchange;
    exchange.seen.raw = request;
    exchange.seen.method = request.method;
    exchange.seen.authorization = request.header("Authorization");
    exchange.seen.form = decodeForm(request.body);
    const QUrlQuery query(QString::fromLatin1(request.query.value_or(QByteArray())));
    // The _method query item overrides the HTTP verb, so POST with ?_method=DELETE is routed as
    // DELETE.
    if (query.hasQueryItem(QStringLiteral("_method"))) {
        exchange.seen.method = query.queryItemValue(QStringLiteral("_method")).toLatin1();
    }
    const QString path = QString::fromLatin1(request.path);
    // "/v1/client" becomes "/client"; mid(3) keeps the leading slash, and paths without the prefix
    // are kept as they are.
    exchange.seen.path = path.startsWith(QStringLiteral("/v1/")) ? path.mid(3) : path;
    m_requests.append(exchange.seen);
    // The key set is answered before the native checks, so a plain fetch of it passes, and it
    // publishes the shared key under keyId.
    if (path == QStringLiteral("/.well-known/jwks.json")) {
        return {200,
                {{"Content-Type", "application/json"}},
                QJsonDocument(QJsonObject{{"keys", QJsonArray{RsaKey::shared().jwk(keyId)}}})
                    .toJson(QJsonDocument::Compact)};
    }

    // The conventions of a native client.
    const QString native = query.queryItemValue(QStringLiteral("_is_native"));
    if (native != QStringLiteral("1") && native != QStringLiteral("true")) {
        QTest::qFail("request without _is_native", __FILE__, __LINE__);
        return error(exchange, 400, QStringLiteral("native_required"));
    }
    // The version must be in the header and absent from the query; either fault fails the test.
    if (!request.header("Clerk-API-Version") ||
        query.hasQueryItem(QStringLiteral("__clerk_api_version"))) {
        QTest::qFail("the API version must come as a header, and only there", __FILE__, __LINE__);
        return error(exchange, 400, QStringLiteral("api_version_invalid"));
    }
    // Only non-empty bodies must be form-encoded, so a bodiless GET or DELETE needs no
    // Content-Type.
    if (!request.body.isEmpty() &&
        request.header("Content-Type") != QByteArray("application/x-www-form-urlencoded")) {
        QTest::qFail("a body that is not form-encoded", __FILE__, __LINE__);
        return error(exchange, 400, QStringLiteral("form_param_format_invalid"));
    }
    // No header leaves clientId empty and the request proceeds as anonymous. An unknown token is
    // refused with 401, except on /environment, which proceeds anonymously.
    if (exchange.seen.authorization) {
        exchange.clientId = m_tokens.value(*exchange.seen.authorization);
        if (exchange.clientId.isEmpty() && exchange.seen.path != QStringLiteral("/environment")) {
            return error(exchange, 401, QStringLiteral("authentication_invalid"),
                         QStringLiteral("Unable to authenticate the request, you need to supply "
                                        "an active session"));
        }
    }
    // Rate limits and queued failures come after authentication, so a bad token still gets 401
    // first.
    if (const int retryAfter = m_rateLimits.value(exchange.seen.path)) {
        Reply reply = error(exchange, 429, QStringLiteral("too_many_requests"));
        reply.headers.append({"Retry-After", QByteArray::number(retryAfter)});
        return reply;
    }
    if (m_failures.contains(exchange.seen.path)) {
        const QJsonObject failure = m_failures.take(exchange.seen.path);
        return error(exchange, failure.value("status").toInt(), failure.value("code").toString(),
                     failure.value("message").toString());
    }
    Reply reply = route(exchange);
    // Rotation applies only to known clients and is skipped when the route already set a token, as
    // on completion or client deletion.
    if (rotateOnEveryReply && !exchange.clientId.isEmpty() && !exchange.setAuthorization &&
        m_clients.contains(exchange.clientId)) {
        issueToken(exchange, exchange.clientId);
    }
    // A one-shot override: it invalidates the token the request carried and sends the given value
    // instead, replacing any token set above.
    if (clearTokenWith) {
        m_tokens.remove(exchange.seen.authorization.value_or(QByteArray()));
        exchange.setAuthorization = *std::exchange(clearTokenWith, std::nullopt);
    }
    if (exchange.setAuthorization) {
        reply.headers.append({"Authorization", *exchange.setAuthorization});
    }
    return reply;
}

FakeFapiServer::Client* FakeFapiServer::client(const Exchange& exchange) {
    // An empty or unknown clientId gives nullptr; the pointer is only good until m_clients next
    // changes.
    const auto found = m_clients.find(exchange.clientId);
    return found == m_clients.end() ? nullptr : &*found;
}

FakeFapiServer::Client& FakeFapiServer::establishClient(Exchange& exchange) {
    if (Client* existing = client(exchange)) {
        return *existing;
    }
    // A new client starts untrusted with no sessions and gets its token at once. The reference is
    // taken from the map, since fresh is a local copy.
    Client fresh{nextId("client_"), {}, {}, false};
    m_clients.insert(fresh.id, fresh);
    issueToken(exchange, fresh.id);
    return m_clients[fresh.id];
}

// Removing all of this client's entries first leaves at most one live token per client.
void FakeFapiServer::issueToken(Exchange& exchange, const QString& clientId) {
    // The old token of this client stops working: it has rotated.
    m_tokens.removeIf([&](const auto& entry) { return entry.value() == clientId; });
    // The counter part shares m_nextId with the ids, so tokens stay distinct even if the random
    // part repeats.
    const QByteArray token = "ct_" + QByteArray::number(++m_nextId) + "_" +
                             QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    m_tokens.insert(token, clientId);
    exchange.clientId = clientId;
    exchange.setAuthorization = token;
    m_lastIssued = token;
}

QString FakeFapiServer::mintJwt(const Session& session) const {
    // Times are in seconds. With iat 1000, nbf is 990, so a verifier up to ten seconds behind
    // still accepts, and exp is 1000 + tokenLifetime.
    const qint64 iat = m_clock.wallTime().toSecsSinceEpoch();
    const QJsonObject header{{"alg", "RS256"}, {"kid", keyId}, {"typ", "JWT"}};
    const QJsonObject claims{{"sub", session.userId},
                             {"sid", session.id},
                             {"iss", baseUrl().toString()},
                             {"iat", iat},
                             {"nbf", iat - 10},
                             {"exp", iat + tokenLifetime},
                             {"jti", QString::number(QRandomGenerator::global()->generate64(), 16)},
                             {"v", 2}};
    // The signature covers base64url(header) + "." + base64url(claims), the usual compact JWS
    // signing input.
    const QByteArray input =
        RsaKey::base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
        RsaKey::base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(input + '.' + RsaKey::base64Url(RsaKey::shared().sign(input)));
}

qint64 FakeFapiServer::nowMs() const {
    return m_clock.wallTime().toMSecsSinceEpoch();
}

QString FakeFapiServer::nextId(const QString& prefix) {
    // One counter serves every prefix, so ids run user_1, idn_2, client_3 and so on, never
    // repeating across kinds.
    return prefix + QString::number(++m_nextId);
}

FakeFapiServer::Reply FakeFapiServer::json(Exchange&, int status, const QJsonObject& body) {
    return {status,
            {{"Content-Type", "application/json"}},
            QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// Each envelope carries the current client state, so every step's reply shows the sessions and
// last active id as they are now.
FakeFapiServer::Reply FakeFapiServer::envelope(Exchange& exchange, const QJsonValue& response) {
    const Client* current = client(exchange);
    return json(exchange, 200,
                {{"response", response},
                 {"client", current ? QJsonValue(clientJson(*current)) : QJsonValue()}});
}

FakeFapiServer::Reply FakeFapiServer::error(Exchange& exchange, int status, const QString& code,
                                            const QString& message, const QString& param) {
    // The meta param is added only when a field is named. With metaClientOnErrors on and a known
    // client, the client state rides along with the error.
    QJsonObject entry{{"code", code}, {"message", message}, {"long_message", message}};
    if (!param.isEmpty()) {
        entry.insert("meta", QJsonObject{{"param_name", param}});
    }
    QJsonObject body{{"errors", QJsonArray{entry}}, {"clerk_trace_id", "fake"}};
    if (const Client* current = client(exchange); current && metaClientOnErrors) {
        body.insert("meta", QJsonObject{{"client", clientJson(*current)}});
    }
    return json(exchange, status, body);
}

QJsonObject FakeFapiServer::clientJson(const Client& client) const {
    QJsonArray sessions;
    for (const Session& session : client.sessions) {
        // Removed and expired sessions are left out, so a client with only such sessions shows an
        // empty list.
        if (session.status == QStringLiteral("active")) {
            sessions.append(sessionJson(session));
        }
    }
    return {{"object", "client"},
            {"id", client.id},
            {"sessions", sessions},
            {"sign_in", QJsonValue()},
            {"sign_up", QJsonValue()},
            {"last_active_session_id", client.lastActiveSessionId.isEmpty()
                                           ? QJsonValue()
                                           : QJsonValue(client.lastActiveSessionId)},
            {"created_at", nowMs()},
            {"updated_at", nowMs()}};
}

QJsonObject FakeFapiServer::sessionJson(const Session& session) const {
    return {{"object", "session"},
            {"id", session.id},
            {"status", session.status},
            {"expire_at", nowMs() + 7 * 24 * 3600 * 1000LL},
            {"last_active_token", QJsonObject{{"object", "token"}, {"jwt", session.jwt}}},
            {"user", userJson(m_users.value(session.userId))}};
}

// Empty names are sent as null.
QJsonObject FakeFapiServer::userJson(const User& user) const {
    return {{"object", "user"},
            {"id", user.id},
            {"first_name", user.firstName.isEmpty() ? QJsonValue() : QJsonValue(user.firstName)},
            {"last_name", user.lastName.isEmpty() ? QJsonValue() : QJsonValue(user.lastName)},
            {"has_image", false},
            {"image_url", "https://img.example.test/" + user.id},
            {"primary_email_address_id", user.emailId},
            {"email_addresses", QJsonArray{QJsonObject{{"object", "email_address"},
                                                       {"id", user.emailId},
                                                       {"email_address", user.email}}}}};
}

// The reply is the same on every call and does not depend on any client.
QJsonObject FakeFapiServer::environmentJson() {
    const QJsonObject email{{"enabled", true},
                            {"required", true},
                            {"used_for_first_factor", true},
                            {"first_factors", QJsonArray{"email_code"}},
                            {"verifications", QJsonArray{"email_code"}},
                            {"verify_at_sign_up", true}};
    return {{"object", "environment"},
            {"id", "env_fake"},
            {"auth_config", QJsonObject{{"single_session_mode", true}, {"session_minter", false}}},
            {"user_settings",
             QJsonObject{{"attributes", QJsonObject{{"email_address", email},
                                                    {"password", QJsonObject{{"enabled", true},
                                                                             {"required", true}}}}},
                         {"sign_up", QJsonObject{{"mode", "public"}}}}}};
}
