/*
 * Builds Frontend API error bodies, each with a fresh random trace id.
 */
#include "identity/FapiError.h"

#include <QJsonArray>

#include "identity/Random.h"

ApiResponse FapiError::make(int status, const QString& code, const QString& message,
                            const QString& param) {
    // The message fills both message and long_message, and meta appears only when a parameter is
    // named.
    QJsonObject error{{"code", code}, {"message", message}, {"long_message", message}};
    if (!param.isEmpty()) {
        error.insert("meta", QJsonObject{{"param_name", param}});
    }
    // 16 random bytes give a 32-character hex trace id.
    return ApiResponse::json({{"errors", QJsonArray{error}},
                              {"clerk_trace_id", QString::fromLatin1(Random::bytes(16).toHex())}},
                             status);
}

ApiResponse FapiError::tooMany(const QString& code, int retryAfterSeconds) {
    ApiResponse response =
        make(429, code,
             QStringLiteral("Too many requests. Try again in %1 seconds.").arg(retryAfterSeconds));
    // Retry-After carries the same seconds as the message.
    response.headers.emplaceBack("Retry-After", QByteArray::number(retryAfterSeconds));
    return response;
}
