#include "http/BoundedTcpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <limits>
#include <memory>

namespace {

constexpr qint64 maxHeaderBytes = 32 * 1024;
constexpr qint64 maxDrainBytes = 64 * 1024 * 1024;

// The value of a header in a complete header block; empty when it is absent.
QByteArray headerValue(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

// The declared body length; -1 when none is declared.
qint64 contentLength(const QByteArray& head) {
    const QByteArray value = headerValue(head, "content-length");
    if (value.isEmpty()) {
        return -1;
    }
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    return ok ? length : std::numeric_limits<qint64>::max();
}

}  // namespace

BoundedTcpServer::BoundedTcpServer(qint64 maxBodyBytes, int maxConnections, QObject* parent)
    : QTcpServer(parent), m_maxBodyBytes(maxBodyBytes), m_maxConnections(maxConnections) {}

QList<QTcpSocket*> BoundedTcpServer::connections() const {
    QList<QTcpSocket*> open;
    for (const auto& socket : m_sockets) {
        if (socket) {
            open << socket.data();
        }
    }
    return open;
}

void BoundedTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    m_sockets.removeAll(nullptr);
    if (m_sockets.size() >= m_maxConnections) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        refuse(socket, 503, "Service Unavailable",
               QStringLiteral("The service is busy. Try again in a moment."));
        return;
    }
    m_sockets << socket;
    // The socket stops reading from the network once this much is waiting: the ceiling on
    // what one connection can make the service hold.
    socket->setReadBufferSize(m_maxBodyBytes + maxHeaderBytes);
    // Connected before the HTTP server's own reader, so it sees each request's head first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
    addPendingConnection(socket);
}

void BoundedTcpServer::inspect(QTcpSocket* socket) {
    // While a request is half read, the HTTP server holds it in a transaction; only the
    // start of a request can be looked at.
    if (socket->isTransactionStarted()) {
        return;
    }
    const QByteArray head = socket->peek(maxHeaderBytes);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() >= maxHeaderBytes) {
            refuse(socket, 431, "Request Header Fields Too Large",
                   QStringLiteral("The request's headers are too large."));
        }
        return;
    }
    const qint64 declared = contentLength(head.left(end));
    if (declared > m_maxBodyBytes) {
        refuse(socket, 413, "Payload Too Large",
               QStringLiteral("The upload is too large (at most %1 MB).")
                   .arg(double(m_maxBodyBytes) / (1024 * 1024), 0, 'f', 1));
        // The client is still sending; what it sends is read and dropped (up to a bound) so
        // that closing does not reset the connection before it has read the answer.
        auto left = std::make_shared<qint64>(qMin(declared, maxDrainBytes) + end + 4);
        auto drain = [socket, left] {
            *left -= socket->skip(socket->bytesAvailable());
            if (*left <= 0) {
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::readyRead, this, drain);
        drain();
        return;
    }
    // Clients that ask (curl, for uploads) wait for this before sending the body.
    if (headerValue(head.left(end), "expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
        socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
}

void BoundedTcpServer::refuse(QTcpSocket* socket, int status, const QByteArray& reason,
                              const QString& message) {
    if (m_reader) {
        disconnect(socket, &QTcpSocket::readyRead, m_reader, nullptr);
    }
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("error"), message}})
                                .toJson(QJsonDocument::Compact);
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    if (status != 413) {
        socket->disconnectFromHost();
    }
}
