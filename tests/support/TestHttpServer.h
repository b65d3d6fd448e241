#pragma once

#include <QHash>
#include <QQueue>
#include <QTcpServer>
#include <QUrl>
#include <functional>

#include "ScriptedReply.h"
#include "ServedRequest.h"

class QTcpSocket;

// A real HTTP/1.1 server on 127.0.0.1 that records every request and answers each from the
// next scripted reply, or from a handler. A request with nothing scripted fails the running
// test and gets 599. Every reply closes its connection, so no test depends on connection reuse.
class TestHttpServer {
public:
    using Handler = std::function<ScriptedReply(const ServedRequest&)>;

    /// Listens on a free loopback port.
    TestHttpServer();
    ~TestHttpServer();

    /// "http://127.0.0.1:<port>" followed by path.
    QUrl url(const QString& path = QStringLiteral("/")) const;
    quint16 port() const { return m_port; }
    /// Queues the answer to the next request.
    void enqueue(ScriptedReply reply);
    /// Answers every request with what the handler says, instead of the script.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    /// Stops listening and drops open connections: clients then find nobody there.
    void close();
    /// Listens again, on the given port.
    bool listen(quint16 port);
    /// Every request received so far, in order.
    const QList<ServedRequest>& requests() const { return m_requests; }
    /// Scripted replies not used yet.
    qsizetype pendingReplies() const { return m_script.size(); }

    /// A loopback port nobody listens on (it was free a moment ago).
    static quint16 unusedPort();

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ScriptedReply& reply);

    QTcpServer m_server;
    quint16 m_port = 0;
    Handler m_handler;
    QQueue<ScriptedReply> m_script;
    QList<ServedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
