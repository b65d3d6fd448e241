/*
 * Turns stored identity records into the JSON objects of the Frontend API: the environment, a
 * client with its sessions, a session, a user, and sign-in and sign-up attempts. client embeds
 * session, which embeds user, so a change to user shows wherever a session is rendered. signIn and
 * signUp share one verification helper. Empty text becomes null through textOrNull, and times are
 * milliseconds, with 0 or less written as null.
 */
#include "identity/FapiJson.h"

#include <QJsonArray>

namespace {

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonValue time(qint64 ms) {
    return ms > 0 ? QJsonValue(double(ms)) : QJsonValue();
}

QJsonObject attribute(bool enabled, bool required) {
    return {{"enabled", enabled}, {"required", required}};
}

}  // namespace

// Fixed settings apart from the application name. The email address is a first factor by email
// code, not a second factor, and must be verified at sign-up. A password is required, names are
// optional, and single_session_mode is on.
QJsonObject FapiJson::environment(const QString& applicationName) {
    QJsonObject email = attribute(true, true);
    email.insert("used_for_first_factor", true);
    email.insert("first_factors", QJsonArray{"email_code"});
    email.insert("used_for_second_factor", false);
    email.insert("second_factors", QJsonArray());
    email.insert("verifications", QJsonArray{"email_code"});
    email.insert("verify_at_sign_up", true);
    return {
        {"object", "environment"},
        {"id", "env_local"},
        {"auth_config", QJsonObject{{"object", "auth_config"},
                                    {"id", "aac_local"},
                                    {"single_session_mode", true},
                                    {"session_minter", false},
                                    {"reverification", false},
                                    {"claimed_at", QJsonValue()}}},
        {"display_config", QJsonObject{{"application_name", applicationName},
                                       {"instance_environment_type", "development"}}},
        {"user_settings",
         QJsonObject{{"attributes", QJsonObject{{"email_address", email},
                                                {"password", attribute(true, true)},
                                                {"first_name", attribute(true, false)},
                                                {"last_name", attribute(true, false)}}},
                     {"sign_up", QJsonObject{{"mode", "public"},
                                             {"progressive", true},
                                             {"custom_action_required", false},
                                             {"legal_consent_enabled", false}}},
                     {"social", QJsonObject()},
                     {"actions", QJsonObject()},
                     {"passkey_settings", QJsonValue()}}},
        {"organization_settings", QJsonObject()},
        {"maintenance_mode", false},
    };
}

// sign_in and sign_up are always null here. Each session is rendered, in the order given, with the
// user and JWT its LiveSession carries.
QJsonObject FapiJson::client(const ClientRecord& client, const QList<LiveSession>& sessions) {
    QJsonArray list;
    for (const LiveSession& live : sessions) {
        list.append(session(live.session, live.user, live.jwt));
    }
    return {{"object", "client"},
            {"id", client.id},
            {"sessions", list},
            {"sign_in", QJsonValue()},
            {"sign_up", QJsonValue()},
            {"last_active_session_id", textOrNull(client.lastActiveSessionId)},
            {"cookie_expires_at", QJsonValue()},
            {"created_at", time(client.createdAt)},
            {"updated_at", time(client.updatedAt)}};
}

QJsonObject FapiJson::session(const SessionRecord& session, const std::optional<UserRecord>& user,
                              const QString& jwt) {
    // abandon_at repeats expire_at, last_active_at is the session's updated_at, and
    // last_active_token is an object only when a JWT is given.
    QJsonObject json{
        {"object", "session"},
        {"id", session.id},
        {"status", session.status},
        {"expire_at", time(session.expireAt)},
        {"abandon_at", time(session.expireAt)},
        {"last_active_at", time(session.updatedAt)},
        {"last_active_token",
         jwt.isEmpty() ? QJsonValue() : QJsonValue(QJsonObject{{"object", "token"}, {"jwt", jwt}})},
        {"last_active_organization_id", QJsonValue()},
        {"actor", QJsonValue()},
        {"tasks", QJsonValue()},
        {"factor_verification_age", QJsonArray{0, -1}},
        {"created_at", time(session.createdAt)},
        {"updated_at", time(session.updatedAt)}};
    // Without a user, the object has neither user nor public_user_data; public_user_data
    // identifies the user by email.
    if (user) {
        json.insert("user", FapiJson::user(*user));
        json.insert("public_user_data", QJsonObject{{"first_name", textOrNull(user->firstName)},
                                                    {"last_name", textOrNull(user->lastName)},
                                                    {"image_url", ""},
                                                    {"has_image", false},
                                                    {"identifier", user->email},
                                                    {"user_id", user->id}});
    }
    return json;
}

QJsonObject FapiJson::user(const UserRecord& user) {
    // The user's single address is always reported as verified by email code, and its id is also
    // primary_email_address_id.
    const QJsonObject address{
        {"object", "email_address"},
        {"id", user.emailAddressId()},
        {"email_address", user.email},
        {"verification", QJsonObject{{"status", "verified"}, {"strategy", "email_code"}}},
        {"linked_to", QJsonArray()}};
    // password_enabled follows from whether a password hash is stored.
    return {{"object", "user"},
            {"id", user.id},
            {"first_name", textOrNull(user.firstName)},
            {"last_name", textOrNull(user.lastName)},
            {"username", QJsonValue()},
            {"has_image", false},
            {"image_url", ""},
            {"primary_email_address_id", user.emailAddressId()},
            {"email_addresses", QJsonArray{address}},
            {"phone_numbers", QJsonArray()},
            {"external_accounts", QJsonArray()},
            {"password_enabled", !user.passwordHash.isEmpty()},
            {"two_factor_enabled", false},
            {"public_metadata", QJsonObject()},
            {"unsafe_metadata", QJsonObject()},
            {"last_sign_in_at", time(user.lastSignInAt)},
            {"created_at", time(user.createdAt)},
            {"updated_at", time(user.updatedAt)}};
}

namespace {

QJsonValue verificationJson(const std::optional<FapiJson::Verification>& verification,
                            const QString& strategy) {
    // No verification gives null; otherwise the stored status, attempts and expiry are written
    // under the strategy the caller names.
    if (!verification) {
        return QJsonValue();
    }
    return QJsonObject{{"status", verification->status},
                       {"strategy", strategy},
                       {"attempts", verification->attempts},
                       {"expire_at", time(verification->expireAt)}};
}

}  // namespace

QJsonObject FapiJson::signIn(const AttemptRecord& signIn, const UserRecord& user,
                             const std::optional<Verification>& verification) {
    // Both email code and password are offered; the email factor shows the address from
    // maskedEmail as safe_identifier.
    const QJsonArray firstFactors{QJsonObject{{"strategy", "email_code"},
                                              {"email_address_id", user.emailAddressId()},
                                              {"safe_identifier", maskedEmail(user.email)},
                                              {"primary", true}},
                                  QJsonObject{{"strategy", "password"}}};
    // The full address still appears as identifier, and created_session_id stays null until the
    // record has one.
    return {{"object", "sign_in"},
            {"id", signIn.id},
            {"status", signIn.status},
            {"identifier", user.email},
            {"supported_identifiers", QJsonArray{"email_address"}},
            {"supported_first_factors", firstFactors},
            {"supported_second_factors", QJsonValue()},
            {"first_factor_verification", verificationJson(verification, "email_code")},
            {"second_factor_verification", QJsonValue()},
            {"user_data", QJsonObject{{"first_name", textOrNull(user.firstName)},
                                      {"last_name", textOrNull(user.lastName)},
                                      {"image_url", ""},
                                      {"has_image", false}}},
            {"created_session_id", textOrNull(signIn.createdSessionId)},
            {"abandon_at", time(signIn.abandonAt)}};
}

QJsonObject FapiJson::signUp(const AttemptRecord& signUp,
                             const std::optional<Verification>& verification) {
    // Three cases pick the email verification. A complete sign-up shows verified whatever the code
    // record says. One without a code record shows unverified with email_code as its supported
    // strategy. Otherwise the code record is shown as is.
    const bool complete = signUp.status == QLatin1String("complete");
    QJsonValue emailVerification = verificationJson(verification, "email_code");
    if (complete) {
        emailVerification = QJsonObject{{"status", "verified"}, {"strategy", "email_code"}};
    } else if (!verification) {
        emailVerification = QJsonObject{{"status", "unverified"},
                                        {"strategy", QJsonValue()},
                                        {"supported_strategies", QJsonArray{"email_code"}},
                                        {"attempts", QJsonValue()},
                                        {"expire_at", QJsonValue()}};
    }
    // created_user_id stays null until the sign-up is complete, even if a user id is stored.
    // has_password is always true, and unverified_fields empties on completion.
    return {{"object", "sign_up"},
            {"id", signUp.id},
            {"status", signUp.status},
            {"required_fields", QJsonArray{"email_address", "password"}},
            {"optional_fields", QJsonArray{"first_name", "last_name"}},
            {"missing_fields", QJsonArray()},
            {"unverified_fields", complete ? QJsonArray() : QJsonArray{"email_address"}},
            {"verifications", QJsonObject{{"email_address", emailVerification},
                                          {"phone_number", QJsonValue()},
                                          {"web3_wallet", QJsonValue()},
                                          {"external_account", QJsonValue()}}},
            {"email_address", signUp.email},
            {"first_name", textOrNull(signUp.firstName)},
            {"last_name", textOrNull(signUp.lastName)},
            {"has_password", true},
            {"created_session_id", textOrNull(signUp.createdSessionId)},
            {"created_user_id", textOrNull(complete ? signUp.userId : QString())},
            {"abandon_at", time(signUp.abandonAt)}};
}

QString FapiJson::maskedEmail(const QString& email) {
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // With no '@', or one at the very start, there is nothing to mask and the text is returned as
    // is.
    if (at <= 0) {
        return email;
    }
    return email.left(1) + QStringLiteral("***") + email.mid(at);
}
