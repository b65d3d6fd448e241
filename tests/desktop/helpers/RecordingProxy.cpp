/*
 * Relays each loopback client connection to the service port and copies what clients send into a
 * list of parsed requests. accept() pairs every incoming socket with an upstream socket parented
 * to it, so both go away when the client socket is deleted. forward() copies client bytes upstream
 * once the connection is up and feeds them to take(), which cuts complete requests off the front.
 * Answers from the service return to the client through deliver(), which holdAnswers can delay
 * until the answers are let go.
 */
#include "RecordingProxy.h"

#include <QTcpSocket>
#include <memory>

RecordingProxy::RecordingProxy(quint16 targetPort, QObject* parent)
    : QObject(parent), m_target(targetPort) {
    connect(&m_server, &QTcpServer::newConnection, this, &RecordingProxy::accept);
    // Port 0 lets the system pick a free port.
    m_server.listen(QHostAddress::LocalHost, 0);
}

void RecordingProxy::accept() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto* upstream = new QTcpSocket(client);
        // Each connection has its own buffer, shared by its lambdas, so the bytes of parallel
        // connections never mix.
        auto pending = std::make_shared<QByteArray>();
        // Bytes that arrive before the service connection is up wait in the client socket.
        const auto forward = [this, client, upstream, pending] {
            // Until the upstream connection is up nothing is read. The connected signal calls this
            // again to send on what waited.
            if (upstream->state() == QAbstractSocket::ConnectedState) {
                const QByteArray bytes = client->readAll();
                upstream->write(bytes);
                pending->append(bytes);
                take(*pending);
            }
        };
        connect(client, &QTcpSocket::readyRead, upstream, forward);
        connect(upstream, &QTcpSocket::connected, upstream, forward);
        // The service's bytes, kept while answers are held; closing waits for them too.
        auto held = std::make_shared<QByteArray>();
        auto closed = std::make_shared<bool>(false);
        // Closing comes only after the held bytes are written, so the close never overtakes the
        // end of an answer.
        const auto deliver = [client, held, closed] {
            client->write(*held);
            held->clear();
            if (*closed) {
                client->disconnectFromHost();
            }
        };
        connect(upstream, &QTcpSocket::readyRead, client, [this, upstream, held, deliver] {
            held->append(upstream->readAll());
            if (!m_holding) {
                deliver();
            }
        });
        // The connection's context is the client socket, so this link ends when the client is
        // deleted.
        connect(this, &RecordingProxy::answersLetGo, client, deliver);
        connect(upstream, &QTcpSocket::disconnected, client, [this, closed, deliver] {
            *closed = true;
            if (!m_holding) {
                deliver();
            }
        });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
    }
}

// Requests with Content-Length bodies only: the application's client sends no chunked ones.
void RecordingProxy::take(QByteArray& pending) {
    for (;;) {
        // For example, "POST /transcribe?x=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" records
        // POST, /transcribe and hello. The loop then looks for a further complete request in the
        // same bytes.
        const qsizetype headerEnd = pending.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = pending.left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.first().trimmed().split(' ');
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Header names are compared without case, and a request without the header counts as
            // having an empty body.
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
                length = line.mid(colon + 1).trimmed().toLongLong();
            }
        }
        const qsizetype bodyStart = headerEnd + 4;
        // When the body is incomplete nothing is consumed, and the next read tries again.
        if (pending.size() < bodyStart + length) {
            return;
        }
        const QByteArray target = start.value(1);
        const qsizetype query = target.indexOf('?');
        m_requests.append({start.value(0), query < 0 ? target : target.left(query),
                           pending.mid(bodyStart, length)});
        pending.remove(0, bodyStart + length);
    }
}

void RecordingProxy::holdAnswers(bool hold) {
    m_holding = hold;
    if (!hold) {
        // Every connection receives the signal and writes its held bytes in the order they came.
        emit answersLetGo();
    }
}

std::optional<RecordingProxy::Request> RecordingProxy::last(const QByteArray& method,
                                                            const QByteArray& path) const {
    // The search runs from the newest request back.
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it) {
        if (it->method == method && it->path == path) {
            return *it;
        }
    }
    return std::nullopt;
}
