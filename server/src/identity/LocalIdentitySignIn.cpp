// The sign-in and sign-up flows of LocalIdentity.
#include <sodium.h>
#include <QRegularExpression>

#include "ServerConfig.h"
#include "ServerLog.h"
#include "identity/FapiError.h"
#include "identity/FapiJson.h"
#include "identity/LocalIdentity.h"
#include "identity/PasswordHasher.h"
#include "identity/Random.h"
#include "storage/Database.h"
#include "storage/SqlTransaction.h"

namespace {

// 24 hours; new attempts are abandoned after this.
constexpr qint64 attemptLifetimeMs = 24LL * 3600 * 1000;
constexpr int minimumPassword = 8;
// In UTF-8 bytes, while minimumPassword counts characters.
constexpr int maximumPasswordBytes = 256;
const QString emailCode = QStringLiteral("email_code");

// Length is compared first; sodium_memcmp then takes the same time wherever the bytes differ, so a
// guess learns nothing from timing.
bool sameHash(const QString& a, const QString& b) {
    const QByteArray left = a.toLatin1();
    const QByteArray right = b.toLatin1();
    return left.size() == right.size() &&
           sodium_memcmp(left.constData(), right.constData(), size_t(left.size())) == 0;
}

ApiResponse missing(const QString& param, const QString& message) {
    return FapiError::make(422, "form_param_missing", message, param);
}

// Only failures and expiry come from the stored code; the status shown is always "unverified",
// since a verified attempt is answered with no code at all.
std::optional<FapiJson::Verification> verificationOf(const std::optional<CodeRecord>& code) {
    if (!code) {
        return std::nullopt;
    }
    return FapiJson::Verification{QStringLiteral("unverified"), code->failures, code->expiresAt};
}

}  // namespace

ApiResponse LocalIdentity::createSignIn(Call& call) {
    const QString identifier = call.form.value(QStringLiteral("identifier")).trimmed().toLower();
    if (identifier.isEmpty()) {
        return missing(QStringLiteral("identifier"), QStringLiteral("Enter an e-mail address."));
    }
    // Limits come before everything else, so a refused caller learns nothing about the address or
    // its session.
    if (auto refusal = limitCreations(call, identifier)) {
        return *refusal;
    }
    // A tokenless caller has no client yet and passes; newAttempt makes one.
    if (call.client && !m_clients.activeSessions(call.client->id, call.now).isEmpty()) {
        return FapiError::make(400, "session_exists", QStringLiteral("You're already signed in."));
    }
    bool exists = false;
    const UserRecord account = accountOrStandIn(identifier, exists);
    const UserRecord* user = &account;
    // The presence of the field decides the path, even when it is empty: an empty password is
    // checked and fails.
    const bool withPassword = call.form.contains(QStringLiteral("password"));
    if (withPassword) {
        // A hash is checked for every address, so that the time taken tells nothing either.
        static const QString standInHash =
            PasswordHasher::hash(QStringLiteral("no account")).value_or(QString());
        // Without an account or without a password hash, the password is still checked against a
        // hash made once from a fixed phrase; typing that phrase still fails because hasPassword
        // is false.
        const bool hasPassword = exists && !user->passwordHash.isEmpty();
        const bool right = PasswordHasher::verify(call.form.value(QStringLiteral("password")),
                                                  hasPassword ? user->passwordHash : standInHash);
        if (!right || !hasPassword) {
            return FapiError::make(422, "form_password_or_identifier_incorrect",
                                   QStringLiteral("The e-mail address or password is incorrect."),
                                   QStringLiteral("password"));
        }
    }
    // Attempt, client, session and code are stored together or not at all.
    SqlTransaction transaction(m_database);
    AttemptRecord signIn = newAttempt(call, AttemptRecord::Kind::signIn);
    signIn.userId = user->id;
    signIn.email = user->email;
    signIn.status = QStringLiteral("needs_first_factor");
    // A right password completes the sign-in at once: the session starts and the client gets a new
    // token.
    if (withPassword) {
        signIn.status = QStringLiteral("complete");
        signIn.createdSessionId = startSession(call, user->id).id;
    }
    m_attempts.create(signIn);
    QString code;
    // A code is sent only when no password came and the strategy is email_code; otherwise the
    // attempt waits for prepare.
    if (!withPassword && call.form.value(QStringLiteral("strategy")) == emailCode) {
        if (auto refusal = sendCode(call, signIn, user->email, code)) {
            // Returning here leaves the transaction uncommitted, so the attempt is not kept
            // either.
            return *refusal;
        }
    }
    transaction.commit();
    // The code is stored for every address but logged only for an existing account, after the
    // commit, so a sign-in without an account answers the same yet can never be completed.
    if (!code.isEmpty() && exists) {
        deliverCode(user->email, code);
    }
    // The verification comes back from the store, so it shows the code just saved, or none.
    return reply(call, FapiJson::signIn(signIn, *user, verificationOf(m_attempts.code(signIn.id))));
}

ApiResponse LocalIdentity::createSignUp(Call& call) {
    const QString email = call.form.value(QStringLiteral("email_address")).trimmed().toLower();
    const QString password = call.form.value(QStringLiteral("password"));
    if (email.isEmpty()) {
        return missing(QStringLiteral("email_address"), QStringLiteral("Enter an e-mail address."));
    }
    if (auto refusal = limitCreations(call, email)) {
        return *refusal;
    }
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (email.size() > 254 || !shape.match(email).hasMatch()) {
        return FapiError::make(422, "form_param_format_invalid",
                               QStringLiteral("Enter a valid e-mail address."),
                               QStringLiteral("email_address"));
    }
    if (password.isEmpty()) {
        return missing(QStringLiteral("password"), QStringLiteral("Enter a password."));
    }
    // Counted in UTF-16 units, so seven characters are too short, whatever their bytes.
    if (password.size() < minimumPassword) {
        return FapiError::make(
            422, "form_password_length_too_short",
            QStringLiteral("Passwords must be %1 characters or more.").arg(minimumPassword),
            QStringLiteral("password"));
    }
    // One hundred three-byte characters are 300 bytes and refused, though only 100 characters.
    if (password.toUtf8().size() > maximumPasswordBytes) {
        return FapiError::make(
            422, "form_password_length_too_long",
            QStringLiteral("Passwords must be %1 bytes or fewer.").arg(maximumPasswordBytes),
            QStringLiteral("password"));
    }
    // Whether the address is taken is told only once its owner has entered the code.
    if (call.client && !m_clients.activeSessions(call.client->id, call.now).isEmpty()) {
        // A tokenless caller has no client yet and passes this check.
        return FapiError::make(400, "session_exists", QStringLiteral("You're already signed in."));
    }
    // Hashed before the transaction opens, so the slow hash holds no lock.
    const auto hash = PasswordHasher::hash(password);
    if (!hash) {
        return FapiError::make(500, "internal_clerk_error",
                               QStringLiteral("The password could not be stored. Try again."));
    }
    SqlTransaction transaction(m_database);
    AttemptRecord signUp = newAttempt(call, AttemptRecord::Kind::signUp);
    signUp.email = email;
    signUp.passwordHash = *hash;
    // Names are trimmed and cut to 100 characters; both may be empty.
    signUp.firstName = call.form.value(QStringLiteral("first_name")).trimmed().left(100);
    signUp.lastName = call.form.value(QStringLiteral("last_name")).trimmed().left(100);
    signUp.status = QStringLiteral("missing_requirements");
    m_attempts.create(signUp);
    transaction.commit();
    // No code is sent at creation; the client asks for one through prepare_verification.
    return reply(call, FapiJson::signUp(signUp, std::nullopt));
}

std::optional<ApiResponse> LocalIdentity::limitCreations(const Call& call, const QString& email) {
    // Per address, so that one client cannot try many accounts; per account, so that many
    // addresses cannot try one.
    int wait = m_creations.acquire(call.request.peer.toString(), call.now);
    // The account limiter is asked only when the address limiter lets the call through, so a
    // refused request does not count against the account.
    if (wait == 0) {
        wait = m_accountCreations.acquire(email, call.now);
    }
    if (wait != 0) {
        return FapiError::tooMany(QStringLiteral("too_many_requests"), wait);
    }
    return std::nullopt;
}

// Sets exists to tell a real account from the record made up for an address without one.
UserRecord LocalIdentity::accountOrStandIn(const QString& email, bool& exists) {
    if (auto user = m_users.byEmail(email)) {
        exists = true;
        return *user;
    }
    exists = false;
    UserRecord standIn;
    // The id comes from a keyed hash of the address, so each request about the same address gets
    // the same "user_" id and the same emailAddressId, as a real account would.
    standIn.id = QStringLiteral("user_") + m_hasher.hash("no account:" + email.toUtf8()).left(32);
    standIn.email = email;
    return standIn;
}

AttemptRecord LocalIdentity::newAttempt(Call& call, AttemptRecord::Kind kind) {
    // Gives a tokenless caller its client and new token first, since each attempt belongs to a
    // client.
    establishClient(call);
    AttemptRecord attempt;
    attempt.kind = kind;
    attempt.id = Random::id(kind == AttemptRecord::Kind::signIn ? QStringLiteral("sia_")
                                                                : QStringLiteral("sua_"));
    attempt.clientId = call.client->id;
    attempt.createdAt = call.now;
    attempt.abandonAt = call.now + attemptLifetimeMs;
    return attempt;
}

// The lookup includes the client id, so an attempt id of another client is 404. A completed
// attempt is refused, so no attempt completes twice.
std::optional<ApiResponse> LocalIdentity::openAttempt(Call& call, AttemptRecord::Kind kind,
                                                      const QString& id,
                                                      std::optional<AttemptRecord>& attempt) {
    if (auto refusal = requireClient(call)) {
        return refusal;
    }
    attempt = m_attempts.find(kind, id, call.client->id);
    if (!attempt) {
        return FapiError::make(404, "resource_not_found",
                               QStringLiteral("This sign-in no longer exists. Start again."));
    }
    if (attempt->status == QLatin1String("complete")) {
        return FapiError::make(400, "client_state_invalid",
                               QStringLiteral("This sign-in is already complete."));
    }
    return std::nullopt;
}

ApiResponse LocalIdentity::prepare(Call& call, AttemptRecord::Kind kind, const QString& id) {
    std::optional<AttemptRecord> attempt;
    if (auto refusal = openAttempt(call, kind, id, attempt)) {
        return *refusal;
    }
    // Only email_code is accepted, for sign-in and sign-up alike.
    if (call.form.value(QStringLiteral("strategy")) != emailCode) {
        return FapiError::make(422, "form_param_value_invalid",
                               QStringLiteral("Only e-mail codes are offered."),
                               QStringLiteral("strategy"));
    }
    QString email = attempt->email;
    bool exists = true;
    // For a sign-in the code goes to the account's address. An "email_address_id" is optional, but
    // when given it must be the account's; a made-up account has one too, so the answer is alike.
    if (kind == AttemptRecord::Kind::signIn) {
        const auto user = signInAccount(*attempt, exists);
        const QString addressId = call.form.value(QStringLiteral("email_address_id"));
        if (!user || (!addressId.isEmpty() && addressId != user->emailAddressId())) {
            return FapiError::make(422, "form_param_value_invalid",
                                   QStringLiteral("That e-mail address is not this account's."),
                                   QStringLiteral("email_address_id"));
        }
        email = user->email;
    }
    QString code;
    SqlTransaction transaction(m_database);
    // A refusal here returns without commit, so no new code is kept.
    if (auto refusal = sendCode(call, *attempt, email, code)) {
        return *refusal;
    }
    transaction.commit();
    // A sign-up keeps exists true and always logs its code; a sign-in only for a real account.
    if (exists) {
        deliverCode(email, code);
    }
    return attemptReply(call, *attempt, m_attempts.code(attempt->id));
}

ApiResponse LocalIdentity::attempt(Call& call, AttemptRecord::Kind kind, const QString& id) {
    std::optional<AttemptRecord> attempt;
    if (auto refusal = openAttempt(call, kind, id, attempt)) {
        return *refusal;
    }
    // Code guesses are limited per network address before anything about the attempt is read.
    if (const int wait = m_codeAttempts.acquire(call.request.peer.toString(), call.now)) {
        return FapiError::tooMany(QStringLiteral("too_many_requests"), wait);
    }
    const QString given = call.form.value(QStringLiteral("code")).trimmed();
    // A missing strategy, a wrong one or an empty code all answer "form_param_missing" for "code".
    if (call.form.value(QStringLiteral("strategy")) != emailCode || given.isEmpty()) {
        return missing(QStringLiteral("code"), QStringLiteral("Enter the code."));
    }
    const auto code = m_attempts.code(attempt->id);
    if (!code) {
        return FapiError::make(400, "verification_missing",
                               QStringLiteral("No code was sent yet. Send a code first."));
    }
    if (code->expiresAt <= call.now) {
        return FapiError::make(400, "verification_expired",
                               QStringLiteral("The code has expired. Send a new code."));
    }
    // With codeMaxFailures 5, a code that has failed five times is refused before it is checked
    // again, until a new code is sent.
    if (code->failures >= m_config.codeMaxFailures) {
        return FapiError::make(400, "verification_failed",
                               QStringLiteral("Too many failed attempts. Send a new code."));
    }
    bool exists = true;
    QString account = attempt->email;
    if (kind == AttemptRecord::Kind::signIn) {
        const auto user = signInAccount(*attempt, exists);
        // Attempts are counted by the account's address, or by the attempt's user id when the
        // account is gone, so every code sent to one address shares the count.
        account = user ? user->email : attempt->userId;
    }
    // Every attempt counts against the account before it is judged, in one statement, so
    // that parallel guesses and new codes do not widen the limit.
    const qint64 hourMs = 3600 * 1000;
    const auto [attempts, since] = m_attempts.countCodeAttempt(account, call.now, hourMs);
    // Retry-after rounds up to whole seconds: since 1,000,000, now 4,000,000 gives (1,000,000 +
    // 3,600,000 − 4,000,000 + 999) / 1000 = 600.
    if (attempts > m_config.codeAttemptsPerAccountHour) {
        return FapiError::tooMany(QStringLiteral("too_many_requests"),
                                  int((since + hourMs - call.now + 999) / 1000));
    }
    // No code opens a sign-in for an address without an account.
    if (!sameHash(m_hasher.hash((attempt->id + QLatin1Char(':') + given).toUtf8()),
                  code->codeHash) ||
        !exists) {
        // The fifth failure with codeMaxFailures 5 already answers "verification_failed"; earlier
        // ones answer "form_code_incorrect".
        if (m_attempts.addFailure(attempt->id) >= m_config.codeMaxFailures) {
            return FapiError::make(400, "verification_failed",
                                   QStringLiteral("Too many failed attempts. Send a new code."));
        }
        return FapiError::make(422, "form_code_incorrect", QStringLiteral("Incorrect code."),
                               QStringLiteral("code"));
    }
    // A right code is used up: it is removed and the account's attempt count cleared.
    SqlTransaction transaction(m_database);
    m_attempts.removeCode(attempt->id);
    m_attempts.clearCodeAttempts(account);
    if (kind == AttemptRecord::Kind::signUp) {
        // Whether the address is taken is checked only here, after the owner proved it with the
        // code.
        if (m_users.byEmail(attempt->email)) {
            return FapiError::make(
                422, "form_identifier_exists",
                QStringLiteral("That email address is taken. Please try another."),
                QStringLiteral("email_address"));
        }
        UserRecord user;
        // A sign-up's account gets a random id, not the keyed one of made-up accounts.
        user.id = Random::id(QStringLiteral("user_"));
        user.email = attempt->email;
        user.passwordHash = attempt->passwordHash;
        user.firstName = attempt->firstName;
        user.lastName = attempt->lastName;
        user.createdAt = user.updatedAt = call.now;
        m_users.create(user);
        attempt->userId = user.id;
    }
    attempt->status = QStringLiteral("complete");
    // Starting the session ends the client's other sessions and rotates its token; the attempt
    // stores the new session's id.
    attempt->createdSessionId = startSession(call, attempt->userId).id;
    m_attempts.complete(*attempt);
    transaction.commit();
    return attemptReply(call, *attempt, std::nullopt);
}

// A made-up account is returned with exists false. None comes back when the attempt's account was
// deleted, or when an account has since been made for the address, because the recomputed id then
// differs from the attempt's.
std::optional<UserRecord> LocalIdentity::signInAccount(const AttemptRecord& attempt, bool& exists) {
    if (auto user = m_users.byId(attempt.userId)) {
        exists = true;
        return user;
    }
    if (attempt.email.isEmpty()) {
        exists = false;
        return std::nullopt;
    }
    UserRecord standIn = accountOrStandIn(attempt.email, exists);
    // An account made for the address since is not this sign-in's.
    exists = false;
    if (standIn.id != attempt.userId) {
        return std::nullopt;
    }
    return standIn;
}

ApiResponse LocalIdentity::attemptReply(Call& call, const AttemptRecord& attempt,
                                        const std::optional<CodeRecord>& code) {
    if (attempt.kind == AttemptRecord::Kind::signUp) {
        return reply(call, FapiJson::signUp(attempt, verificationOf(code)));
    }
    bool exists = true;
    const auto user = signInAccount(attempt, exists);
    // Happens when the sign-in's account was deleted, or when an account was made for its address
    // after the attempt began.
    if (!user) {
        return FapiError::make(404, "resource_not_found",
                               QStringLiteral("This account no longer exists."));
    }
    return reply(call, FapiJson::signIn(attempt, *user, verificationOf(code)));
}

// The resend wait is kept per e-mail address, not per attempt, so new attempts for one address
// share it.
std::optional<ApiResponse> LocalIdentity::sendCode(Call& call, const AttemptRecord& attempt,
                                                   const QString& email, QString& code) {
    const auto last = m_attempts.lastCodeSent(email);
    const qint64 resendMs = qint64(m_config.codeResendSeconds) * 1000;
    // Retry-after rounds up: last 10,000, a resend wait of 30 s and now 25,000 give (10,000 +
    // 30,000 − 25,000 + 999) / 1000 = 15.
    if (last && call.now - *last < resendMs) {
        return FapiError::tooMany(QStringLiteral("verification_code_too_many_requests"),
                                  int((*last + resendMs - call.now + 999) / 1000));
    }
    // A configured testEmailCode is used for every attempt instead of six random digits.
    code = m_config.testEmailCode.isEmpty() ? Random::digits(6) : m_config.testEmailCode;
    // The hash covers "attemptId:code", so the same digits under another attempt hash differently.
    // A new code replaces the attempt's earlier one, with failures back at zero.
    m_attempts.setCode(
        CodeRecord{attempt.id, m_hasher.hash((attempt.id + QLatin1Char(':') + code).toUtf8()),
                   call.now + qint64(m_config.codeLifetimeSeconds) * 1000, 0, false});
    m_attempts.codeSent(email, call.now);
    return std::nullopt;
}

void LocalIdentity::deliverCode(const QString& email, const QString& code) {
    // No mail server: whoever runs the service reads the code from its console or log.
    m_log.write(QStringLiteral("E-mail code for %1: %2 (valid for %3 minutes)")
                    .arg(email, code)
                    .arg(m_config.codeLifetimeSeconds / 60));
}
