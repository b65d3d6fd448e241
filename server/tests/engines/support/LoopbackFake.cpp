/*
 * Serves scripted HTTP answers from a thread of its own. The constructor creates the listening
 * server on that thread and waits until its port is known. accept gives each connection a byte
 * buffer, and read parses a complete request from it, records the request, and writes the next
 * queued reply before closing the connection. m_mutex guards the reply queue and the request list,
 * which both the test thread and the server thread touch.
 */
#include "LoopbackFake.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

// Headers are searched in the order received, so a repeated name yields its first value.
std::optional<QByteArray> LoopbackFake::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

LoopbackFake::LoopbackFake() : m_host(new QObject) {
    m_host->moveToThread(&m_thread);
    m_thread.start();
    // The lambda runs on m_thread, so the server's signals are delivered there. The blocking
    // connection makes the constructor wait, so m_port is set before url() can be called.
    QMetaObject::invokeMethod(
        m_host,
        [this] {
            m_server = new QTcpServer(m_host);
            if (!m_server->listen(QHostAddress::LocalHost, 0)) {
                qFatal("LoopbackFake cannot listen on 127.0.0.1");
            }
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
        },
        Qt::BlockingQueuedConnection);
}

LoopbackFake::~LoopbackFake() {
    // The server is deleted on its own thread, and the constructor waits for that before the
    // thread stops; m_host is deleted only after the thread has finished.
    QMetaObject::invokeMethod(
        m_host, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_host;
}

QUrl LoopbackFake::url(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(path);
    return url;
}

void LoopbackFake::enqueue(Reply reply) {
    const QMutexLocker lock(&m_mutex);
    m_replies.enqueue(std::move(reply));
}

QList<LoopbackFake::Request> LoopbackFake::requests() const {
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

// The probe closes when it leaves scope, so the port is free but nothing prevents another process
// from taking it.
QUrl LoopbackFake::unusedUrl(const QString& path) {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        qFatal("no free loopback port");
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(probe.serverPort());
    url.setPath(path);
    return url;
}

void LoopbackFake::accept() {
    // One newConnection signal may cover several sockets, so all pending ones are taken. The
    // shared buffer lives as long as the lambda and accumulates bytes across readyRead calls.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, buffer] { read(socket, *buffer); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Returns without effect until the whole header and the body of Content-Length bytes have arrived.
void LoopbackFake::read(QTcpSocket* socket, QByteArray& buffer) {
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    Request request;
    // The lines are split on '\n'; trimming removes the trailing '\r'.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0) {
            const QByteArray name = lines.at(i).left(colon).trimmed();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
                length = value.toLongLong();
            }
        }
    }
    // With the header ending at offset 100 and a Content-Length of 20, at least 124 bytes are
    // needed. Without a Content-Length header the body is empty.
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();

    Reply reply{599, {}, false, {}};
    {
        const QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        if (!m_replies.isEmpty()) {
            reply = m_replies.dequeue();
        }
    }
    // A silent reply still records the request but leaves the connection open and unanswered.
    if (reply.silent) {
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) +
                      " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    socket->write(head + "\r\n" + reply.body);
    socket->disconnectFromHost();
}
