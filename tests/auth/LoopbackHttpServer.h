#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <functional>
#include <optional>

#include "ServedRequest.h"

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 that hands each request to a function and closes the
// connection after every reply, so no test depends on connection reuse.
class LoopbackHttpServer : public QObject {
public:
    using Request = ServedRequest;
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer() override;

    /// Listens on the given port, or on a free one for 0.
    bool listen(quint16 port = 0);
    /// Stops listening and drops open connections: clients then find nobody there.
    void close();
    quint16 port() const { return m_port; }

private:
    void read(QTcpSocket* socket);

    Handler m_handler;
    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
