#include "QtHttpTransport.h"

#include <QtCore/qscopeguard.h>
#include <qcoronetworkreply.h>
#include <QNetworkReply>
#include <QPointer>
#include <algorithm>

#include "LowDelaySockets.h"
#include "TransportError.h"
#include "platform/Log.h"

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

// Errors of the connection itself (lost, time-out, TLS, proxy) belong to the stack even after
// a status line arrived: the body is then cut short. A redirect that was not followed is the
// service's own answer.
bool cutShort(QNetworkReply::NetworkError error) {
    return error < QNetworkReply::ContentAccessDenied &&
           error != QNetworkReply::TooManyRedirectsError &&
           error != QNetworkReply::InsecureRedirectError;
}

// The last part of the path, the endpoint's name; ids of sessions and sign-ins stay out.
QString traceName(const QUrl& url) {
    const QString name = url.fileName();
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); })
               ? QStringLiteral("(id)")
               : name;
}

Error tooLarge() {
    return Error::decoding(QStringLiteral("The service's reply is too large."));
}

}  // namespace

QtHttpTransport::QtHttpTransport() {
    // Caching and cookies belong to the service's own protocol, not to us.
    m_manager.setCookieJar(nullptr);
    // Qt copies every header, the session token included, onto a followed redirect: follow
    // only those that stay with the same scheme, host and port.
    m_manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QCoro::Task<Result<HttpResponse>> QtHttpTransport::send(HttpRequest request, CancelToken cancel) {
    if (cancel.isCancelled()) {
        co_return Error::cancelled();
    }
    QNetworkRequest qrequest(request.url);
    for (const auto& [name, value] : request.headers) {
        qrequest.setRawHeader(name, value);
    }
    // Qt reads 0 as "no time-out at all".
    qrequest.setTransferTimeout(std::max(1, qRound(request.timeout * 1000)));
    // WORKAROUND: Qt 6.4 writes a body in 16 KiB pieces with Nagle's algorithm on, so each
    // piece after the first waited for the service's delayed acknowledgement (40 ms here)
    // before it left. A kept connection is switched before the request, a new one as soon as
    // the first piece is written.
    const bool uploads = request.body && !request.body->isEmpty();
    const auto port =
        quint16(request.url.port(request.url.scheme() == QLatin1String("https") ? 443 : 80));
    if (uploads) {
        LowDelaySockets::switchOn(port);
    }
    QNetworkReply* reply =
        request.body ? m_manager.sendCustomRequest(qrequest, request.method, *request.body)
                     : m_manager.sendCustomRequest(qrequest, request.method);
    traceMark("request sent", traceName(request.url));

    // The callbacks may outlive this frame when the awaiting task is destroyed, so they share
    // their flags instead of pointing at locals.
    struct Aborted {
        bool cancelled = false;
        bool tooLarge = false;
    };
    const auto aborted = std::make_shared<Aborted>();
    QPointer<QNetworkReply> guard(reply);
    const int cancelId = cancel.onCancel([aborted, guard] {
        aborted->cancelled = true;
        if (guard) {
            guard->abort();
        }
    });
    auto cleanup = qScopeGuard([&cancel, cancelId, guard] {
        cancel.removeCallback(cancelId);
        if (guard) {
            guard->disconnect();
            guard->deleteLater();
        }
    });
    if (uploads) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [port, switched = false](qint64 sent, qint64) mutable {
                             if (!switched && sent > 0) {
                                 switched = true;
                                 LowDelaySockets::switchOn(port);
                             }
                         });
    }
    const qint64 limit = request.maxResponseBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [aborted, guard, limit](qint64 received, qint64 total) {
                         if (guard && (received > limit || total > limit)) {
                             aborted->tooLarge = true;
                             guard->abort();
                         }
                     });
    co_await qCoro(reply).waitForFinished();
    traceMark("answer", traceName(request.url));
    if (aborted->cancelled) {
        co_return Error::cancelled();
    }
    if (aborted->tooLarge) {
        co_return tooLarge();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && (!status.isValid() || cutShort(error))) {
        co_return transportError(error, reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        response.headers.append({name, value});
    }
    response.body = reply->readAll();
    // Decompression can grow a reply past what its progress announced.
    if (response.body.size() > limit) {
        co_return tooLarge();
    }
    co_return response;
}
