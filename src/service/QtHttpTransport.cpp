#include "QtHttpTransport.h"

#include <QtCore/qscopeguard.h>
#include <qcoronetworkreply.h>
#include <QNetworkReply>
#include <QPointer>

#include "TransportError.h"

namespace {

Error transportError(QNetworkReply::NetworkError code, const QString& detail) {
    using TE = TransportError::Code;
    switch (code) {
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:  // a transfer time-out; our own aborts are told
                                                     // apart
            return TransportError::make(TE::timedOut);
        case QNetworkReply::ConnectionRefusedError:
            return TransportError::make(TE::cannotConnect);
        case QNetworkReply::RemoteHostClosedError:
            return TransportError::make(TE::connectionLost);
        case QNetworkReply::HostNotFoundError:
            return TransportError::make(TE::hostNotFound);
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return TransportError::make(TE::notConnected);
        case QNetworkReply::SslHandshakeFailedError:
            return TransportError::make(TE::tlsFailure);
        default:
            return TransportError::make(TE::other, detail);
    }
}

}  // namespace

QtHttpTransport::QtHttpTransport() {
    // Caching and cookies belong to the service's own protocol, not to us.
    m_manager.setCookieJar(nullptr);
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QCoro::Task<Result<HttpResponse>> QtHttpTransport::send(HttpRequest request, CancelToken cancel) {
    if (cancel.isCancelled()) {
        co_return Error::cancelled();
    }
    QNetworkRequest qrequest(request.url);
    for (const auto& [name, value] : request.headers) {
        qrequest.setRawHeader(name, value);
    }
    qrequest.setTransferTimeout(static_cast<int>(request.timeout * 1000));
    QNetworkReply* reply =
        request.body ? m_manager.sendCustomRequest(qrequest, request.method, *request.body)
                     : m_manager.sendCustomRequest(qrequest, request.method);
    QPointer<QNetworkReply> guard(reply);
    auto cleanup = qScopeGuard([guard] {
        if (guard) {
            guard->deleteLater();
        }
    });

    bool cancelled = false;
    const int cancelId = cancel.onCancel([&cancelled, guard] {
        cancelled = true;
        if (guard) {
            guard->abort();
        }
    });
    bool tooLarge = false;
    const qint64 limit = request.maxResponseBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&tooLarge, guard, limit](qint64 received, qint64 total) {
                         if (guard && (received > limit || total > limit)) {
                             tooLarge = true;
                             guard->abort();
                         }
                     });
    co_await qCoro(reply).waitForFinished();
    cancel.removeCallback(cancelId);
    if (cancelled) {
        co_return Error::cancelled();
    }
    if (tooLarge) {
        co_return Error::decoding(QStringLiteral("The service's reply is too large."));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        co_return transportError(reply->error(), reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        response.headers.append({name, value});
    }
    response.body = reply->readAll();
    co_return response;
}
