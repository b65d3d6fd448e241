#include "http/HttpFrontend.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>

#include "ServerLog.h"
#include "http/BoundedTcpServer.h"

namespace {

const char busyProperty[] = "voxlinAnswerOwed";

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        default:
            return "OTHER";
    }
}

// WORKAROUND: Qt HttpServer 6.4 throws on a status line it has no reason phrase for; an
// engine's unusual status becomes the general one of its class.
int writableStatus(int status) {
    static const QList<int> known{200, 400, 401, 403, 404, 405, 408, 409, 413,
                                  415, 422, 429, 431, 500, 501, 502, 503, 504};
    if (known.contains(status)) {
        return status;
    }
    return status >= 400 && status < 500 ? 400 : 500;
}

}  // namespace

struct HttpFrontend::Pending {
    QPointer<QTcpSocket> socket;
    std::unique_ptr<QHttpServerResponder> responder;
    QElapsedTimer started;
    QByteArray method;
    QString path;
    QString peer;
    bool closeAfter = false;
    bool answered = false;
};

HttpFrontend::HttpFrontend(qint64 maxBodyBytes, int maxConnections, ServerLog& log, QObject* parent)
    : QObject(parent), m_log(log), m_tcp(new BoundedTcpServer(maxBodyBytes, maxConnections, this)) {
    m_tcp->setReader(&m_http);
    // Every request goes to one handler of ours, which keeps the responder so that the
    // answer can be written when a worker has it.
    m_http.setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            receive(request, std::move(responder));
        });
}

HttpFrontend::~HttpFrontend() = default;

bool HttpFrontend::listen(const QHostAddress& address, quint16 port, QString& message) {
    if (!m_tcp->listen(address, port)) {
        message = QStringLiteral("Cannot listen on %1:%2: %3")
                      .arg(address.toString())
                      .arg(port)
                      .arg(m_tcp->errorString());
        return false;
    }
    m_http.bind(m_tcp);
    return true;
}

quint16 HttpFrontend::port() const {
    return m_tcp->serverPort();
}

int HttpFrontend::openConnections() const {
    int open = 0;
    for (const QTcpSocket* socket : m_tcp->connections()) {
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    }
    return open;
}

void HttpFrontend::receive(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    QTcpSocket* socket = responder.socket();
    if (socket->property(busyProperty).toBool()) {
        // WORKAROUND: Qt HttpServer 6.4 parses a pipelined request while the previous answer
        // is still owed and would interleave the answers; such a client loses its connection.
        socket->abort();
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->socket = socket;
    pending->responder = std::make_unique<QHttpServerResponder>(std::move(responder));
    pending->started.start();
    pending->method = methodName(request.method());
    pending->path = request.url().path();
    pending->peer = request.remoteAddress().toString();

    ApiRequest copy;
    copy.method = pending->method;
    copy.path = pending->path;
    copy.query = request.query();
    copy.headers = request.headers();
    copy.body = request.body();
    copy.peer = request.remoteAddress();
    pending->closeAfter =
        copy.header("Connection").trimmed().compare("close", Qt::CaseInsensitive) == 0;

    socket->setProperty(busyProperty, true);
    ++m_inFlight;
    Answer answer = [this, pending](ApiResponse response) {
        QMetaObject::invokeMethod(
            this, [this, pending, response = std::move(response)] { deliver(pending, response); },
            Qt::QueuedConnection);
    };
    if (m_stopping || !m_handler) {
        answer(ApiResponse::error(503, QStringLiteral("The service is stopping.")));
        return;
    }
    m_handler(std::move(copy), std::move(answer));
}

void HttpFrontend::deliver(const std::shared_ptr<Pending>& pending, const ApiResponse& response) {
    if (pending->answered) {
        return;
    }
    pending->answered = true;
    QTcpSocket* socket = pending->socket.data();
    const bool connected = socket && socket->state() == QAbstractSocket::ConnectedState;
    if (connected) {
        const bool close = m_stopping || pending->closeAfter;
        QHttpServerResponder& out = *pending->responder;
        out.writeStatusLine(
            static_cast<QHttpServerResponder::StatusCode>(writableStatus(response.status)));
        out.writeHeader("Content-Type", response.contentType);
        for (const auto& [name, value] : response.headers) {
            out.writeHeader(name, value);
        }
        if (close) {
            out.writeHeader("Connection", "close");
        }
        out.writeHeader("Content-Length", QByteArray::number(response.body.size()));
        out.writeBody(response.body);
        socket->setProperty(busyProperty, false);
        if (close) {
            socket->disconnectFromHost();
        }
    }
    m_log.write(QStringLiteral("%1 %2 %3 %4 %5 ms %6 B%7%8")
                    .arg(pending->peer, QString::fromLatin1(pending->method), pending->path)
                    .arg(response.status)
                    .arg(pending->started.elapsed())
                    .arg(response.body.size())
                    .arg(response.user.isEmpty() ? QString() : QLatin1Char(' ') + response.user,
                         connected ? QString() : QStringLiteral(" (client gone)")));
    if (--m_inFlight == 0 && m_stopping) {
        emit drained();
    }
}

void HttpFrontend::stop() {
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    m_tcp->close();
    for (QTcpSocket* socket : m_tcp->connections()) {
        if (!socket->property(busyProperty).toBool()) {
            socket->disconnectFromHost();
        }
    }
    if (m_inFlight == 0) {
        QMetaObject::invokeMethod(this, &HttpFrontend::drained, Qt::QueuedConnection);
    }
}
