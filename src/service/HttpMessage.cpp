/*
 * Implements case-insensitive header lookup and replacement for the request and reply structs, and
 * builds transport errors whose description is a fixed English text chosen by the code.
 */
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "TransportError.h"

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    // Dropping every header of that name first, whatever its case, leaves exactly one: setting
    // "content-type" removes an earlier "Content-Type".
    headers.removeIf(
        [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

Error TransportError::make(Code code, const QString& detail) {
    static const char* const descriptions[] = {
        "",
        "The request timed out.",
        "The Internet connection appears to be offline.",
        "The network connection was lost.",
        "A server with the specified hostname could not be found.",
        "Could not connect to the server.",
        "The server's name could not be resolved.",
        "A secure connection to the server could not be made.",
        "A network error occurred.",
    };
    // The table is indexed directly by the code, so its entries must stay in the order of the Code
    // values.
    QString description = QString::fromLatin1(descriptions[code]);
    // Only the catch-all code appends the stack's own detail.
    if (!detail.isEmpty() && code == other) {
        description += QLatin1Char(' ') + detail;
    }
    return Error{domain, code, description};
}
