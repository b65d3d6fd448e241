#pragma once

#include <qcorotask.h>
#include <QList>
#include <QPair>
#include <QUrl>
#include <optional>

#include "FapiReply.h"
#include "service/HttpRequest.h"
#include "service/Result.h"

class HttpTransport;

// Form fields of a request body, in order.
using FapiForm = QList<QPair<QString, QString>>;

// Speaks to the Frontend API the way a native client does: the client token in the
// "Authorization" header instead of a cookie, "_is_native=1", a pinned API version and
// form-encoded bodies.
class FapiConnection {
public:
    FapiConnection(HttpTransport& transport, QString userAgent);

    void setBaseUrl(const QUrl& baseUrl) { m_baseUrl = baseUrl; }
    QUrl baseUrl() const { return m_baseUrl; }
    /// The client token, sent back exactly as the server gave it; none before the first one.
    void setClientToken(std::optional<QByteArray> token) { m_clientToken = std::move(token); }
    const std::optional<QByteArray>& clientToken() const { return m_clientToken; }

    /// The request for a path under "/v1"; a form makes a form-encoded body.
    HttpRequest request(const QByteArray& method, const QString& path,
                        const std::optional<FapiForm>& form) const;
    /// Sends the request; transport failures come back as they are, any HTTP status as a reply.
    QCoro::Task<Result<FapiReply>> send(QByteArray method, QString path,
                                        std::optional<FapiForm> form = std::nullopt);
    /// "name=value&..." with every reserved character escaped ("+" as "%2B", space as "%20").
    static QByteArray encodeForm(const FapiForm& form);

private:
    HttpTransport& m_transport;
    QString m_userAgent;
    QUrl m_baseUrl;
    std::optional<QByteArray> m_clientToken;
};
