/*
 * Builds and sends requests to the Frontend API. request assembles the URL from the base URL, a
 * "/v1" path and a fixed query, and adds the fixed headers, the client token if one is set, and an
 * optional form body. send passes that request to the transport and parses whatever comes back.
 * encodeForm turns ordered fields into a form-encoded body.
 */
#include "FapiConnection.h"

#include "service/HttpTransport.h"

namespace {

// The API version this client was written against; sent as a header, never also as a query.
constexpr char apiVersion[] = "2026-05-12";

}  // namespace

FapiConnection::FapiConnection(HttpTransport& transport, QString userAgent)
    : m_transport(transport), m_userAgent(std::move(userAgent)) {}

HttpRequest FapiConnection::request(const QByteArray& method, const QString& path,
                                    const std::optional<FapiForm>& form) const {
    HttpRequest request;
    request.method = method;
    request.url = m_baseUrl;
    // setPath replaces any path of the base URL, so the path "/x" becomes "/v1/x".
    request.url.setPath(QStringLiteral("/v1") + path);
    // Replaces any query that the base URL had.
    request.url.setQuery(QStringLiteral("_is_native=1"));
    request.setHeader("Clerk-API-Version", apiVersion);
    request.setHeader("Accept", "application/json");
    request.setHeader("x-mobile", "0");
    request.setHeader("User-Agent", m_userAgent.toUtf8());
    // Sent once a token is set, even when it is empty.
    if (m_clientToken) {
        request.setHeader("Authorization", *m_clientToken);
    }
    // Without a form there is no body and no Content-Type.
    if (form) {
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.body = encodeForm(*form);
    }
    return request;
}

QCoro::Task<Result<FapiReply>> FapiConnection::send(QByteArray method, QString path,
                                                    std::optional<FapiForm> form) {
    auto response = co_await m_transport.send(request(method, path, form));
    // Only transport failures end here; any HTTP status, 4xx and 5xx included, is parsed as a
    // reply.
    if (!response) {
        co_return response.error();
    }
    co_return FapiReply::parse(*response);
}

QByteArray FapiConnection::encodeForm(const FapiForm& form) {
    QByteArray body;
    // Keeps the fields' order and any repeated names. The fields ("a", "x y") and ("b", "1+1")
    // give "a=x%20y&b=1%2B1".
    for (const auto& [name, value] : form) {
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}
