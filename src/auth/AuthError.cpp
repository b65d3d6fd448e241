/*
 * Turns unsuccessful Frontend API replies into Error values with text a user can read, and builds
 * errors of the client's own under the same domain. For a reply, fromReply picks the text in a
 * fixed order: rate limiting first, then codes with fixed wording, then codes where the server's
 * text is preferred, then server failures, and last the server's message or a plain status text.
 * Both wording tables are built once, on first use, and shared by later calls.
 */
#include "AuthError.h"

#include <QHash>

#include "FapiReply.h"

namespace {

// Our own wording for the codes a user meets; the server's texts vary and are localised.
const QHash<QString, QString>& knownCodes() {
    // A function-local static, so it is built on the first call only. Several codes share one
    // text, so the user sees the same advice for them.
    static const QHash<QString, QString> texts{
        {"form_identifier_not_found", "No account was found for this e-mail address."},
        {"form_password_or_identifier_incorrect", "The e-mail address or password is incorrect."},
        {"form_password_incorrect",
         "The password is incorrect. Try again, or sign in with an e-mail code."},
        {"form_password_validation_failed",
         "The password is incorrect. Try again, or sign in with an e-mail code."},
        {"strategy_for_user_invalid",
         "This account cannot sign in with a password. Sign in with an e-mail code."},
        {"form_code_incorrect", "The code is incorrect. Check it and try again."},
        {"verification_expired", "The code has expired. Send a new code."},
        {"verification_failed", "Too many incorrect codes. Send a new code."},
        {"verification_missing", "No code was sent yet. Send a code first."},
        {"form_identifier_exists",
         "An account with this e-mail address already exists. Sign in instead."},
        {"form_password_pwned",
         "This password has appeared in a data breach. Choose another password."},
        {"form_password_compromised",
         "This password has appeared in a data breach. Choose another password."},
        {"session_exists", "You're already signed in."},
        {"identifier_already_signed_in", "You're already signed in."},
        {"authentication_invalid", "You are signed out. Sign in again."},
        {"signed_out", "You are signed out. Sign in again."},
        {"client_state_invalid", "The sign-in has expired. Start again."},
        {"client_not_found", "The sign-in has expired. Start again."},
        {"resource_not_found", "The sign-in has expired. Start again."},
        {"native_api_disabled",
         "Sign-in is not available for this application: its Native API is disabled at Clerk."},
        {"not_allowed_access", "This e-mail address is not allowed to sign in."},
        {"captcha_invalid", "The sign-in was blocked by bot protection. Try again later."},
    };
    return texts;
}

// Codes whose server text carries the detail the user needs (a minimum length, a lock time).
const QHash<QString, QString>& serverWorded() {
    // These texts are used only when the server sends no message of its own.
    static const QHash<QString, QString> fallbacks{
        {"form_password_length_too_short", "The password is too short."},
        {"form_password_length_too_long", "The password is too long."},
        {"form_password_not_strong_enough", "The password is not strong enough."},
        {"form_password_size_in_bytes_exceeded", "The password is too long."},
        {"user_locked", "This account is locked. Try again later."},
    };
    return fallbacks;
}

}  // namespace

// Uses the shared domain so callers can match with Error::is, as the fallback store does for
// keyringUnavailable.
Error AuthError::make(Code code, const QString& description) {
    return Error{domain, code, description};
}

Error AuthError::fromReply(const FapiReply& reply) {
    auto error = [&](const QString& text) {
        // For a reply, the HTTP status becomes the error's code; the server's string code is used
        // only to choose the text.
        return Error{domain, reply.status, text};
    };
    // Checked before the tables, so a 429 gets this text whatever its error code. A Retry-After of
    // 30 gives "Try again in 30 seconds."; a Retry-After of 0 is still present and gives "in 0
    // seconds".
    if (reply.status == 429) {
        return error(reply.retryAfter
                         ? QStringLiteral("Too many attempts. Try again in %1 seconds.")
                               .arg(*reply.retryAfter)
                         : QStringLiteral("Too many attempts. Try again later."));
    }
    // A known code wins over the server's message, even when the server sent one.
    if (const auto known = knownCodes().constFind(reply.errorCode); known != knownCodes().cend()) {
        return error(*known);
    }
    if (const auto worded = serverWorded().constFind(reply.errorCode);
        worded != serverWorded().cend()) {
        // The server's message is used when present, since it carries details such as a minimum
        // length; the table text only covers an empty message.
        return error(reply.errorMessage.isEmpty() ? *worded : reply.errorMessage);
    }
    // An unlisted code with status 500 or above ignores the server's message; status 503 gives
    // "(error 503)".
    if (reply.status >= 500) {
        return error(
            QStringLiteral("The sign-in service is unavailable (error %1). Try again later.")
                .arg(reply.status));
    }
    // This also covers an empty or unreadable body, where the error fields stay empty; status 404
    // with no body gives "The sign-in failed (error 404).".
    if (reply.errorMessage.isEmpty()) {
        return error(QStringLiteral("The sign-in failed (error %1).").arg(reply.status));
    }
    return error(reply.errorMessage);
}
