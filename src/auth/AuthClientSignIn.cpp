// The sign-in and sign-up flows of AuthClient.
#include <QJsonArray>
#include <QPointer>

#include "AuthClient.h"
#include "AuthError.h"

namespace {

// The only factor strategy these flows use: every prepare and every code check sends it.
const QString emailCode = QStringLiteral("email_code");

Error unsupported() {
    return AuthError::make(
        AuthError::unsupportedStep,
        QStringLiteral("This account needs a sign-in step that this app does not support."));
}

// The e-mail code factor among those offered, empty when there is none.
QJsonObject emailCodeFactor(const QJsonValue& factors) {
    // When factors is missing or is not an array, toArray() is empty, and the result is the empty
    // object that callers treat as no factor.
    for (const QJsonValue& factor : factors.toArray()) {
        if (factor.toObject().value(QStringLiteral("strategy")).toString() == emailCode) {
            return factor.toObject();
        }
    }
    return {};
}

}  // namespace

// The password form names no factor, so firstFactorByCode stays false; the e-mail code start sends
// only the identifier and asks continueSignIn to answer needs_first_factor with a code.
QCoro::Task<Result<AuthClient::Step>> AuthClient::signInWithPassword(QString email,
                                                                     QString password) {
    return startSignIn(
        {{QStringLiteral("identifier"), email}, {QStringLiteral("password"), password}}, false);
}

QCoro::Task<Result<AuthClient::Step>> AuthClient::signInWithEmailCode(QString email) {
    return startSignIn({{QStringLiteral("identifier"), email}}, true);
}

QCoro::Task<Result<AuthClient::Step>> AuthClient::startSignIn(FapiForm form,
                                                              bool firstFactorByCode) {
    // self turns null if this object is destroyed during an await; each check after an await then
    // returns cancelled instead of touching members.
    QPointer<AuthClient> self(this);
    // A new start drops any attempt still waiting for a code, so a failed start leaves
    // isWaitingForCode() false.
    m_attempt = {};
    const auto reply = co_await call("POST", QStringLiteral("/client/sign_ins"), form);
    if (!self) {
        co_return Error::cancelled();
    }
    if (!reply) {
        co_return reply.error();
    }
    // A refused sign-in may only mean someone is already signed in; alreadySignedIn() turns that
    // case into done and returns the error otherwise.
    if (!reply->ok()) {
        co_return co_await alreadySignedIn(*reply);
    }
    co_return co_await continueSignIn(reply->response(), firstFactorByCode);
}

QCoro::Task<Result<AuthClient::Step>> AuthClient::signUp(QString email, QString password,
                                                         QString firstName, QString lastName) {
    QPointer<AuthClient> self(this);
    m_attempt = {};
    // The names are added only when given, so empty name fields are never sent.
    FapiForm form{{QStringLiteral("email_address"), email}, {QStringLiteral("password"), password}};
    if (!firstName.isEmpty()) {
        form.append({QStringLiteral("first_name"), firstName});
    }
    if (!lastName.isEmpty()) {
        form.append({QStringLiteral("last_name"), lastName});
    }
    const auto reply = co_await call("POST", QStringLiteral("/client/sign_ups"), form);
    if (!self) {
        co_return Error::cancelled();
    }
    if (!reply) {
        co_return reply.error();
    }
    // Unlike a sign-in, a refused sign-up is returned as it is, with no check for an existing
    // session.
    if (!reply->ok()) {
        co_return AuthError::fromReply(*reply);
    }
    co_return co_await continueSignUp(reply->response());
}

QCoro::Task<Result<AuthClient::Step>> AuthClient::submitCode(QString code) {
    if (m_attempt.kind == Attempt::none) {
        co_return AuthError::make(AuthError::noCodePending,
                                  QStringLiteral("No code is expected. Start the sign-in again."));
    }
    QPointer<AuthClient> self(this);
    // A copy, so the kind tested after the await is the one the code was sent for, even if
    // m_attempt changes meanwhile.
    const Attempt attempt = m_attempt;
    // A sign-up uses attempt_verification; a sign-in uses the first-factor or second-factor path,
    // chosen by kind.
    const QString path = attempt.kind == Attempt::signUp
                             ? QStringLiteral("/client/sign_ups/%1/attempt_verification")
                         : attempt.kind == Attempt::firstFactor
                             ? QStringLiteral("/client/sign_ins/%1/attempt_first_factor")
                             : QStringLiteral("/client/sign_ins/%1/attempt_second_factor");
    const FapiForm form{{QStringLiteral("strategy"), emailCode}, {QStringLiteral("code"), code}};
    const auto reply = co_await call("POST", path.arg(attempt.id), form);
    if (!self) {
        co_return Error::cancelled();
    }
    if (!reply) {
        co_return reply.error();
    }
    // A refused code leaves m_attempt as it was, so the user can submit another code or ask for
    // one again.
    if (!reply->ok()) {
        co_return AuthError::fromReply(*reply);
    }
    if (attempt.kind == Attempt::signUp) {
        co_return co_await continueSignUp(reply->response());
    }
    // Passing false means a sign-in that still asks for its first factor is not answered with
    // another code and ends as unsupported; a further second factor or trust check prepares a new
    // code and returns codeSent again.
    co_return co_await continueSignIn(reply->response(), false);
}

QCoro::Task<Result<void>> AuthClient::resendCode() {
    if (m_attempt.kind == Attempt::none) {
        co_return AuthError::make(AuthError::noCodePending,
                                  QStringLiteral("No code is expected. Start the sign-in again."));
    }
    // Sends the prepare request for the same attempt again, to the same address id.
    co_return co_await prepare(m_attempt);
}

QCoro::Task<Result<AuthClient::Step>> AuthClient::continueSignIn(QJsonObject signIn,
                                                                 bool firstFactorByCode) {
    QPointer<AuthClient> self(this);
    const QString status = signIn.value(QStringLiteral("status")).toString();
    if (status == QStringLiteral("complete")) {
        co_return co_await complete(signIn.value(QStringLiteral("created_session_id")).toString());
    }
    // Built locally: only prepare() stores it in m_attempt, and an unsupported case clears
    // m_attempt instead.
    Attempt attempt;
    attempt.id = signIn.value(QStringLiteral("id")).toString();
    QJsonObject factor;
    // A new device (Device Trust) or an older instance's second factor: both by e-mail code.
    if (status == QStringLiteral("needs_client_trust") ||
        status == QStringLiteral("needs_second_factor")) {
        attempt.kind = Attempt::secondFactor;
        factor = emailCodeFactor(signIn.value(QStringLiteral("supported_second_factors")));
    } else if (status == QStringLiteral("needs_first_factor") && firstFactorByCode) {
        attempt.kind = Attempt::firstFactor;
        factor = emailCodeFactor(signIn.value(QStringLiteral("supported_first_factors")));
    }
    // Without an e-mail code factor or a sign-in id, no code can be sent; clearing m_attempt
    // leaves no code awaited.
    if (factor.isEmpty() || attempt.id.isEmpty()) {
        m_attempt = {};
        co_return unsupported();
    }
    // The sign-in factor names the address that the code goes to, and prepare() sends this id.
    attempt.emailAddressId = factor.value(QStringLiteral("email_address_id")).toString();
    const auto prepared = co_await prepare(attempt);
    if (!self) {
        co_return Error::cancelled();
    }
    if (!prepared) {
        co_return prepared.error();
    }
    co_return Step::codeSent;
}

QCoro::Task<Result<AuthClient::Step>> AuthClient::continueSignUp(QJsonObject signUp) {
    QPointer<AuthClient> self(this);
    const QString status = signUp.value(QStringLiteral("status")).toString();
    if (status == QStringLiteral("complete")) {
        co_return co_await complete(signUp.value(QStringLiteral("created_session_id")).toString());
    }
    const QString id = signUp.value(QStringLiteral("id")).toString();
    // True once a code was already sent for this very sign-up. For example, when submitCode() gets
    // back missing_requirements with email_address still unverified, awaitingThis is true, so no
    // second code is sent and the missing fields below decide the error.
    const bool awaitingThis = m_attempt.kind == Attempt::signUp && m_attempt.id == id;
    const QJsonArray unverified = signUp.value(QStringLiteral("unverified_fields")).toArray();
    if (status == QStringLiteral("missing_requirements") && !id.isEmpty() && !awaitingThis &&
        unverified.contains(QStringLiteral("email_address"))) {
        // WORKAROUND: g++ 12 destroys a braced temporary inside a co_await expression twice.
        const Attempt attempt{Attempt::signUp, id, {}};
        const auto prepared = co_await prepare(attempt);
        if (!self) {
            co_return Error::cancelled();
        }
        if (!prepared) {
            co_return prepared.error();
        }
        co_return Step::codeSent;
    }
    QStringList missing;
    for (const QJsonValue& field : signUp.value(QStringLiteral("missing_fields")).toArray()) {
        // Field names become readable words: first_name becomes first name.
        missing << field.toString().replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    // An unfinished sign-up that names no missing field gives the general unsupported error.
    // Otherwise, with missing_fields [first_name, phone_number], the message ends in "first name,
    // phone number".
    if (missing.isEmpty()) {
        co_return unsupported();
    }
    co_return AuthError::make(
        AuthError::unsupportedStep,
        QStringLiteral("The sign-up needs details that this app does not ask for: %1.")
            .arg(missing.join(QStringLiteral(", "))));
}

QCoro::Task<Result<void>> AuthClient::prepare(Attempt attempt) {
    QPointer<AuthClient> self(this);
    // Kept even when sending fails, so that the code can be sent again.
    m_attempt = attempt;
    FapiForm form{{QStringLiteral("strategy"), emailCode}};
    QString path = QStringLiteral("/client/sign_ups/%1/prepare_verification");
    // A sign-up sends the strategy alone; a sign-in also names the address id and picks the
    // first-factor or second-factor path.
    if (attempt.kind != Attempt::signUp) {
        form.append({QStringLiteral("email_address_id"), attempt.emailAddressId});
        path = attempt.kind == Attempt::firstFactor
                   ? QStringLiteral("/client/sign_ins/%1/prepare_first_factor")
                   : QStringLiteral("/client/sign_ins/%1/prepare_second_factor");
    }
    const auto reply = co_await call("POST", path.arg(attempt.id), form);
    if (!self) {
        co_return Error::cancelled();
    }
    if (!reply) {
        co_return reply.error();
    }
    if (!reply->ok()) {
        co_return AuthError::fromReply(*reply);
    }
    co_return Result<void>();
}

QCoro::Task<Result<AuthClient::Step>> AuthClient::complete(QString createdSessionId) {
    QPointer<AuthClient> self(this);
    // Cleared first, so even a failed touch leaves no code awaited.
    m_attempt = {};
    // The touch is skipped when the new session is already the last active one or when no session
    // id came. Like every call(), its reply may carry the client, which is how hasCurrentUser()
    // can turn true.
    if (!createdSessionId.isEmpty() && m_client.lastActiveSessionId != createdSessionId) {
        // Forms are built before the co_await: see AuthClient::mint.
        const FapiForm form{{QStringLiteral("active_organization_id"), QString()}};
        const auto touched = co_await call(
            "POST", QStringLiteral("/client/sessions/%1/touch").arg(createdSessionId), form);
        if (!self) {
            co_return Error::cancelled();
        }
        if (!touched) {
            co_return touched.error();
        }
        if (!touched->ok()) {
            co_return AuthError::fromReply(*touched);
        }
    }
    // A complete status that still leaves nobody signed in is reported as unsupported rather than
    // done.
    if (!hasCurrentUser()) {
        co_return unsupported();
    }
    // The session arrives with a fresh token; the first service request need not mint one.
    if (!m_client.lastActiveToken.isEmpty()) {
        // The token goes into m_tokens under the current session id, so sessionToken() can serve
        // it from the cache.
        m_tokens.store(m_client.sessionId, m_client.lastActiveToken);
    }
    co_return Step::done;
}

QCoro::Task<Result<AuthClient::Step>> AuthClient::alreadySignedIn(FapiReply reply) {
    QPointer<AuthClient> self(this);
    const Error error = AuthError::fromReply(reply);
    // Only these two error codes mean a session already exists; any other refusal returns its
    // error unchanged.
    if (reply.errorCode != QStringLiteral("session_exists") &&
        reply.errorCode != QStringLiteral("identifier_already_signed_in")) {
        co_return error;
    }
    // The refresh result is ignored: what decides is whether a user is known afterwards, and if
    // there is none the original refusal is returned.
    co_await refreshClient();
    if (!self) {
        co_return Error::cancelled();
    }
    if (hasCurrentUser()) {
        co_return Step::done;
    }
    co_return error;
}
