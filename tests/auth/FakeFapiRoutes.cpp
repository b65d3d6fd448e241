// The endpoints of FakeFapiServer.
#include <QJsonArray>
#include <QTest>

#include "FakeFapiServer.h"

namespace {

// 10 × 60 × 1000 = 600000 ms, counted on the shared clock from the moment a prepare step stamps
// codeSentAt.
constexpr qint64 codeLifetimeMs = 10 * 60 * 1000;

}  // namespace

// Dispatches on the method and the slash-split path, which handle has already stripped of "/v1".
// SkipEmptyParts makes "/client/" and "/client" both give {"client"}, and
// "/client/sign_ins/sia_3/attempt_first_factor" gives four parts.
FakeFapiServer::Reply FakeFapiServer::route(Exchange& exchange) {
    const QByteArray method = exchange.seen.method;
    const QStringList parts = exchange.seen.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (method == "GET" && parts == QStringList{"environment"}) {
        return json(exchange, 200, environmentJson());
    }
    // Unlike envelope, this puts the client object in "response" and leaves "client" null; with no
    // known client both are null.
    if (method == "GET" && parts == QStringList{"client"}) {
        const Client* current = client(exchange);
        return json(exchange, 200,
                    {{"response", current ? QJsonValue(clientJson(*current)) : QJsonValue()},
                     {"client", QJsonValue()}});
    }
    // Drops the client and the exact token the request carried. Setting an empty setAuthorization
    // makes handle send an empty Authorization header, and it also stops rotateOnEveryReply from
    // issuing a new token.
    if (method == "DELETE" && parts == QStringList{"client"}) {
        m_clients.remove(exchange.clientId);
        m_tokens.remove(exchange.seen.authorization.value_or(QByteArray()));
        exchange.setAuthorization = QByteArray();
        return json(exchange, 200, {{"response", QJsonValue()}, {"client", QJsonValue()}});
    }
    // Matches only when the request resolves to a known client; otherwise it falls through to the
    // unexpected-request failure below.
    if (method == "DELETE" && parts == QStringList{"client", "sessions"} && client(exchange)) {
        for (Session& session : client(exchange)->sessions) {
            session.status = QStringLiteral("removed");
        }
        client(exchange)->lastActiveSessionId.clear();
        return envelope(exchange, QJsonValue());
    }
    // parts.value returns an empty string past the end, so id and action are empty for the
    // two-part create paths.
    if (method == "POST" && parts.size() >= 2 && parts.size() <= 4 && parts[0] == "client") {
        const QString id = parts.value(2);
        const QString action = parts.value(3);
        if (parts[1] == "sign_ins") {
            return parts.size() == 2 ? signInCreate(exchange) : signInStep(exchange, id, action);
        }
        if (parts[1] == "sign_ups") {
            return parts.size() == 2 ? signUpCreate(exchange) : signUpStep(exchange, id, action);
        }
        // Session actions need exactly client/sessions/<id>/<action>; shorter session paths fall
        // through.
        if (parts[1] == "sessions" && parts.size() == 4) {
            return sessionAction(exchange, id, action);
        }
    }
    // Fails the running test but still answers 404, so the client under test gets a reply instead
    // of hanging.
    QTest::qFail(qPrintable("unexpected request " + method + " " + exchange.seen.path), __FILE__,
                 __LINE__);
    return error(exchange, 404, QStringLiteral("resource_not_found"));
}

// The request's client is reused, or a new one is created with a fresh token, before any refusal.
// So even a refused first sign-in leaves the caller holding a client token.
FakeFapiServer::Reply FakeFapiServer::signInCreate(Exchange& exchange) {
    const auto& form = exchange.seen.form;
    Client& current = establishClient(exchange);
    // Any last active session blocks a new sign-in, matching the single-session mode the
    // environment reports.
    if (!current.lastActiveSessionId.isEmpty()) {
        return error(exchange, 400, "session_exists", "You're already signed in.");
    }
    const QString email = form.value("identifier");
    // Emails match case-insensitively, and the first user found wins.
    const auto user = std::find_if(m_users.cbegin(), m_users.cend(), [&](const User& u) {
        return u.email.compare(email, Qt::CaseInsensitive) == 0;
    });
    if (user == m_users.cend()) {
        return error(exchange, 422, "form_identifier_not_found", "Couldn't find your account.",
                     "identifier");
    }
    Attempt attempt;
    attempt.id = nextId("sia_");
    attempt.clientId = current.id;
    attempt.userId = user->id;
    attempt.status = "needs_first_factor";
    // Without a password field the attempt stays at needs_first_factor and waits for an email
    // code.
    if (form.contains("password")) {
        if (form.value("password") != user->password) {
            return error(exchange, 422, "form_password_incorrect",
                         "Password is incorrect. Try again, or use another method.", "password");
        }
        attempt.status = "complete";
        // With deviceTrust on, a correct password on a client that has never completed an attempt
        // gets untrustedStatus and must pass a second-factor email code instead of completing.
        if (deviceTrust && !current.trusted) {
            attempt.status = untrustedStatus;
            attempt.secondFactor = true;
        }
    }
    // The attempt is stored first so that completeAttempt changes the stored copy; the reply then
    // reads that copy, including createdSessionId.
    m_signIns.insert(attempt.id, attempt);
    if (attempt.status == "complete") {
        completeAttempt(exchange, m_signIns[attempt.id]);
    }
    return envelope(exchange, signInJson(m_signIns[attempt.id]));
}

FakeFapiServer::Reply FakeFapiServer::signInStep(Exchange& exchange, const QString& id,
                                                 const QString& action) {
    // An attempt belongs to the client that created it, so another client's token sees a 404
    // rather than a foreign attempt.
    if (!m_signIns.contains(id) || m_signIns[id].clientId != exchange.clientId) {
        return error(exchange, 404, "resource_not_found", "Sign-in not found.");
    }
    Attempt& attempt = m_signIns[id];
    // The action's factor must match the attempt's. For example, prepare_first_factor on an
    // attempt that needs a second factor is refused with 400, as is any strategy other than
    // email_code.
    const bool second = action.endsWith("second_factor");
    const auto& form = exchange.seen.form;
    if (form.value("strategy") != "email_code" || second != attempt.secondFactor) {
        return error(exchange, 400, "strategy_for_user_invalid", "Invalid strategy.", "strategy");
    }
    // Any action starting with prepare_ only restarts the code window. It stamps codeSentAt and
    // clears failures; the code expected later is always the server's code member.
    if (action.startsWith("prepare_")) {
        if (form.value("email_address_id") != m_users.value(attempt.userId).emailId) {
            return error(exchange, 422, "form_param_value_invalid", "Unknown e-mail address.",
                         "email_address_id");
        }
        attempt.codeSentAt = nowMs();
        attempt.failures = 0;
        return envelope(exchange, signInJson(attempt));
    }
    // Every action not starting with prepare_ is treated as a code attempt.
    if (auto refused = checkCode(exchange, attempt)) {
        return *refused;
    }
    completeAttempt(exchange, attempt);
    return envelope(exchange, signInJson(attempt));
}

// Unlike sign-in, this does not refuse a client that already has an active session.
FakeFapiServer::Reply FakeFapiServer::signUpCreate(Exchange& exchange) {
    const auto& form = exchange.seen.form;
    Client& current = establishClient(exchange);
    const QString email = form.value("email_address");
    for (const User& user : m_users) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0) {
            return error(exchange, 422, "form_identifier_exists",
                         "That email address is taken. Please try another.", "email_address");
        }
    }
    // Length is counted in QString units, so "1234567" fails and "12345678" passes.
    if (form.value("password").size() < 8) {
        return error(exchange, 422, "form_password_length_too_short",
                     "Passwords must be 8 characters or more.", "password");
    }
    Attempt attempt;
    attempt.id = nextId("sua_");
    attempt.clientId = current.id;
    attempt.status = "missing_requirements";
    // The user's ids are taken from the counter now, but the user joins m_users only after
    // verification. Until then, signing in with this email reports not found.
    attempt.newUser =
        User{nextId("user_"),        nextId("idn_"),           email,
             form.value("password"), form.value("first_name"), form.value("last_name")};
    m_signUps.insert(attempt.id, attempt);
    return envelope(exchange, signUpJson(attempt));
}

FakeFapiServer::Reply FakeFapiServer::signUpStep(Exchange& exchange, const QString& id,
                                                 const QString& action) {
    if (!m_signUps.contains(id) || m_signUps[id].clientId != exchange.clientId) {
        return error(exchange, 404, "resource_not_found", "Sign-up not found.");
    }
    Attempt& attempt = m_signUps[id];
    if (exchange.seen.form.value("strategy") != "email_code") {
        return error(exchange, 422, "form_param_value_invalid", "Invalid strategy.", "strategy");
    }
    // Sign-up knows only these two exact action names; anything else is a 404 after the strategy
    // check.
    if (action == "prepare_verification") {
        attempt.codeSentAt = nowMs();
        attempt.failures = 0;
        return envelope(exchange, signUpJson(attempt));
    }
    if (action != "attempt_verification") {
        return error(exchange, 404, "resource_not_found");
    }
    if (auto refused = checkCode(exchange, attempt)) {
        return *refused;
    }
    // From here the new user can sign in with its email and password.
    m_users.insert(attempt.newUser.id, attempt.newUser);
    attempt.userId = attempt.newUser.id;
    completeAttempt(exchange, attempt);
    return envelope(exchange, signUpJson(attempt));
}

// Returns the refusal reply, or nullopt when the code is accepted. Checks run in order: no code
// sent, expired (strictly over 600000 ms, so exactly ten minutes still passes), three failures,
// wrong code. After three wrong codes even the right one is refused until a new prepare resets
// failures.
std::optional<FakeFapiServer::Reply> FakeFapiServer::checkCode(Exchange& exchange,
                                                               Attempt& attempt) {
    if (!attempt.codeSentAt) {
        return error(exchange, 400, "verification_missing", "No code was sent.");
    }
    if (nowMs() - *attempt.codeSentAt > codeLifetimeMs) {
        return error(exchange, 400, "verification_expired", "This code has expired.");
    }
    if (attempt.failures >= 3) {
        return error(exchange, 400, "verification_failed", "Too many failed attempts.");
    }
    if (exchange.seen.form.value("code") != code) {
        ++attempt.failures;
        return error(exchange, 422, "form_code_incorrect", "Incorrect code.", "code");
    }
    return std::nullopt;
}

// Each completion adds a new session with a freshly minted JWT to the attempt's client. It marks
// that client trusted, so later password sign-ins skip the second factor under deviceTrust.
void FakeFapiServer::completeAttempt(Exchange& exchange, Attempt& attempt) {
    Client& current = m_clients[attempt.clientId];
    Session session;
    session.id = nextId("sess_");
    session.userId = attempt.userId;
    session.jwt = mintJwt(session);
    current.sessions.append(session);
    // With activateSessions off, the session exists but the client reports no last active session.
    if (activateSessions) {
        current.lastActiveSessionId = session.id;
    }
    current.trusted = true;
    attempt.status = "complete";
    attempt.createdSessionId = session.id;
    issueToken(exchange, current.id);  // a finished sign-in rotates the client token
}

// Needs a known client (else 401), and the session is looked up only among that client's own
// sessions.
FakeFapiServer::Reply FakeFapiServer::sessionAction(Exchange& exchange, const QString& id,
                                                    const QString& action) {
    Client* current = client(exchange);
    if (!current) {
        return error(exchange, 401, "authentication_invalid");
    }
    const auto session = std::find_if(current->sessions.begin(), current->sessions.end(),
                                      [&](const Session& s) { return s.id == id; });
    if (session == current->sessions.end()) {
        return error(exchange, 404, "resource_not_found", "Session not found.");
    }
    if (action == "tokens") {
        // Removed or expired sessions get 401 signed_out; an active one gets a newly minted JWT,
        // not the stored one.
        if (session->status != "active") {
            return error(exchange, 401, "signed_out", "You are signed out");
        }
        return json(exchange, 200, {{"object", "token"}, {"jwt", mintJwt(*session)}});
    }
    // Removal works whatever the status, and clears the last active id only if it pointed at this
    // session.
    if (action == "remove") {
        session->status = "removed";
        if (current->lastActiveSessionId == id) {
            current->lastActiveSessionId.clear();
        }
        return envelope(exchange, sessionJson(*session));
    }
    // Touch on a session that is not active, and any unknown action, falls through to 404.
    if (action == "touch" && session->status == "active") {
        current->lastActiveSessionId = id;
        return envelope(exchange, sessionJson(*session));
    }
    return error(exchange, 404, "resource_not_found");
}

QJsonObject FakeFapiServer::emailFactor(const User& user) const {
    return {{"strategy", "email_code"},
            {"email_address_id", user.emailId},
            {"safe_identifier", user.email},
            {"primary", true}};
}

// Password is always offered as a first factor beside the email code; second factors are listed
// only when the attempt needs one.
QJsonObject FakeFapiServer::signInJson(const Attempt& attempt) const {
    const User user = m_users.value(attempt.userId);
    const QJsonArray factors{emailFactor(user)};
    return {
        {"object", "sign_in"},
        {"id", attempt.id},
        {"status", attempt.status},
        {"identifier", user.email},
        {"supported_first_factors",
         QJsonArray{emailFactor(user), QJsonObject{{"strategy", "password"}}}},
        {"supported_second_factors", attempt.secondFactor ? QJsonValue(factors) : QJsonValue()},
        {"created_session_id",
         attempt.createdSessionId.isEmpty() ? QJsonValue() : QJsonValue(attempt.createdSessionId)}};
}

// Until completion the email stays unverified and both created ids are null; afterwards they carry
// the new session and user.
QJsonObject FakeFapiServer::signUpJson(const Attempt& attempt) const {
    const bool done = attempt.status == "complete";
    return {{"object", "sign_up"},
            {"id", attempt.id},
            {"status", attempt.status},
            {"email_address", attempt.newUser.email},
            {"missing_fields", QJsonArray()},
            {"unverified_fields", done ? QJsonArray() : QJsonArray{"email_address"}},
            {"created_session_id", done ? QJsonValue(attempt.createdSessionId) : QJsonValue()},
            {"created_user_id", done ? QJsonValue(attempt.userId) : QJsonValue()}};
}
