/*
 * Serves scripted HTTP replies on loopback. Each accepted socket gets its own receive buffer, and
 * read() feeds that buffer to HttpRequestParser until a whole request has arrived. It then records
 * the request, drops the buffer, and answers from the handler if one is set, otherwise from the
 * front of the script queue. answer() writes the head and some or all of the body, then closes, so
 * at most one request is answered per connection.
 */
#include "TestHttpServer.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "HttpRequestParser.h"

TestHttpServer::TestHttpServer() {
    // Port 0 lets the system pick a free port, which is read back below for url().
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        qFatal("TestHttpServer cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
    }
    m_port = m_server.serverPort();
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

TestHttpServer::~TestHttpServer() {
    // Open sockets would report their closing to a half-destroyed server.
    m_server.close();
    // Accepted sockets are children of the QTcpServer, so findChildren reaches every open
    // connection. Disconnecting first keeps their disconnected handlers from touching m_buffers
    // while the server is destroyed.
    const QList<QTcpSocket*> sockets = m_server.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        delete socket;
    }
}

QUrl TestHttpServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(path);
    return url;
}

void TestHttpServer::enqueue(ScriptedReply reply) {
    m_script.enqueue(std::move(reply));
}

void TestHttpServer::close() {
    m_server.close();
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        socket->abort();
    }
}

bool TestHttpServer::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

// The probe closes when it goes out of scope, so the port is only known to be free at the moment
// of return.
quint16 TestHttpServer::unusedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        qFatal("no free loopback port");
    }
    return probe.serverPort();
}

void TestHttpServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // An empty entry marks the socket as still awaiting its request; read() treats a missing
        // entry as already answered.
        m_buffers.insert(socket, {});
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_buffers.remove(socket);
            // deleteLater is used rather than delete because this handler runs inside the socket's
            // own signal.
            socket->deleteLater();
        });
    }
}

void TestHttpServer::read(QTcpSocket* socket) {
    const auto found = m_buffers.find(socket);
    if (found == m_buffers.end()) {
        socket->readAll();  // the one request of this connection is already being answered
        return;
    }
    QByteArray& buffer = found.value();
    buffer += socket->readAll();
    ServedRequest request;
    const HttpRequestParser::Status status = HttpRequestParser::take(buffer, request);
    if (status == HttpRequestParser::Status::incomplete) {
        return;
    }
    if (status == HttpRequestParser::Status::malformed) {
        QTest::qFail("TestHttpServer received a malformed or chunked request", __FILE__, __LINE__);
        socket->disconnectFromHost();
        return;
    }
    m_requests.append(request);
    // Removing the buffer before answering means any later data on this connection is drained and
    // ignored.
    m_buffers.remove(socket);
    if (m_handler) {
        answer(socket, m_handler(request));
        return;
    }
    if (m_script.isEmpty()) {
        const QByteArray what =
            "TestHttpServer: no reply scripted for " + request.method + ' ' + request.target;
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        // A 599 reply lets the client finish instead of hanging, while the test is already marked
        // failed.
        answer(socket, ScriptedReply{599, {}, "unexpected request"});
        return;
    }
    const ScriptedReply reply = m_script.dequeue();
    if (reply.delay > 0) {
        // The timer's context is the socket, so if the client disconnects and the socket is
        // deleted first, no reply is written. For example, a delay of 0.25 waits 250 ms.
        QTimer::singleShot(static_cast<int>(reply.delay * 1000), socket,
                           [this, socket, reply] { answer(socket, reply); });
    } else {
        answer(socket, reply);
    }
}

void TestHttpServer::answer(QTcpSocket* socket, const ScriptedReply& reply) {
    using Ending = ScriptedReply::Ending;
    if (reply.ending != Ending::dropBeforeReply) {
        // The reason phrase carries no meaning for the client.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
        for (const auto& [name, value] : reply.headers) {
            head += name + ": " + value + "\r\n";
        }
        if (reply.ending != Ending::closeDelimited) {
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // dropMidBody announces the full length but sends only half the body; for example, 10
        // bytes are announced and 5 sent, so the client sees a truncated reply.
        socket->write(reply.ending == Ending::dropMidBody ? reply.body.left(reply.body.size() / 2)
                                                          : reply.body);
    }
    socket->disconnectFromHost();
}
