#pragma once

#include <QJsonObject>
#include <optional>

struct HttpResponse;

// One answer of the Frontend API, with what every answer may carry besides its resource:
// a new client token, a piggy-backed client and the first error.
struct FapiReply {
    int status = 0;
    /// The reply's JSON object; empty for an empty body or one that is not an object.
    QJsonObject body;
    /// False when a body was present but not a JSON object.
    bool readable = true;
    /// The "Authorization" header when the reply had one (possibly empty).
    std::optional<QByteArray> authorization;
    /// The client sent along: "client" of a success, "meta.client" of an error.
    std::optional<QJsonObject> client;
    /// The first entry of "errors".
    QString errorCode;
    QString errorMessage;
    QString errorParam;
    /// Seconds from "Retry-After", when given in seconds.
    std::optional<int> retryAfter;

    bool ok() const { return status >= 200 && status < 300; }
    /// The "response" member of the envelope.
    QJsonObject response() const { return body.value(QStringLiteral("response")).toObject(); }

    /// Reads a transport reply.
    static FapiReply parse(const HttpResponse& response);
};
