/*
 * Reads a transport response into a FapiReply. It takes the status, the first Authorization header
 * and a numeric Retry-After. Then it parses the body as JSON and takes the client sent along, plus
 * the code, message and parameter of the first error.
 */
#include "FapiReply.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "service/HttpResponse.h"

FapiReply FapiReply::parse(const HttpResponse& response) {
    FapiReply reply;
    reply.status = response.status;
    // An empty header means "cleared", so presence must be told apart from emptiness.
    for (const auto& [name, value] : response.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
            reply.authorization = value.trimmed();
            // Only the first Authorization header is kept.
            break;
        }
    }
    bool seconds = false;
    // Accepts only whole seconds: "120" gives 120, while a date or a negative number leaves
    // retryAfter unset.
    const int retryAfter = response.header("Retry-After").trimmed().toInt(&seconds);
    if (seconds && retryAfter >= 0) {
        reply.retryAfter = retryAfter;
    }
    // An empty or whitespace-only body is readable, with an empty body object and empty error
    // fields.
    if (response.body.trimmed().isEmpty()) {
        return reply;
    }
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    // Invalid JSON, or an array or scalar at the top, marks the reply unreadable.
    if (!document.isObject()) {
        reply.readable = false;
        return reply;
    }
    reply.body = document.object();
    const QJsonValue client =
        reply.ok()
            ? reply.body.value(QStringLiteral("client"))
            : reply.body.value(QStringLiteral("meta")).toObject().value(QStringLiteral("client"));
    if (client.isObject()) {
        reply.client = client.toObject();
    }
    // With no "errors" array, or an empty one, at(0) gives an undefined value, so the error fields
    // below stay empty.
    const QJsonObject error = reply.body.value(QStringLiteral("errors")).toArray().at(0).toObject();
    reply.errorCode = error.value(QStringLiteral("code")).toString();
    reply.errorMessage = error.value(QStringLiteral("long_message")).toString();
    // Prefers "long_message" and falls back to "message".
    if (reply.errorMessage.isEmpty()) {
        reply.errorMessage = error.value(QStringLiteral("message")).toString();
    }
    reply.errorParam = error.value(QStringLiteral("meta"))
                           .toObject()
                           .value(QStringLiteral("param_name"))
                           .toString();
    return reply;
}
