/*
 * Serves HTTP/1.1 on loopback for tests. Each accepted socket is parented to the server, and its
 * bytes gather in a per-socket buffer until the parser yields a whole request. The handler's reply
 * then goes out as one response, and the connection closes. close() and the destructor reach the
 * open sockets through findChildren.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTest>

#include "HttpRequestParser.h"

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Forgetting the buffer keeps the hash free of a socket that deleteLater will
                // destroy.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The sockets go first: closing them reports back to members that die before children.
    close();
    qDeleteAll(findChildren<QTcpSocket*>());
}

bool LoopbackHttpServer::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        return false;
    }
    // For port 0 this reads back the free port the system chose.
    m_port = m_server.serverPort();
    return true;
}

void LoopbackHttpServer::close() {
    m_server.close();
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        socket->abort();
    }
}

void LoopbackHttpServer::read(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    Request request;
    const HttpRequestParser::Status status = HttpRequestParser::take(buffer, request);
    // A partial request waits in the buffer for the next readyRead.
    if (status == HttpRequestParser::Status::incomplete) {
        return;
    }
    if (status == HttpRequestParser::Status::malformed) {
        QTest::qFail("LoopbackHttpServer received a malformed or chunked request", __FILE__,
                     __LINE__);
        socket->disconnectFromHost();
        return;
    }
    buffer.clear();

    const Reply reply = m_handler(request);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Fake\r\n";
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n" + reply.body;
    socket->write(out);
    // Unlike abort() in close(), this sends the written reply before closing.
    socket->disconnectFromHost();
}
