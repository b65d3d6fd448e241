#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <functional>

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "http/HeadVerdict.h"
#include "http/HttpLimits.h"

class HttpConnection;
class ServerLog;
class WallClock;

// The HTTP side: accepts connections within the limits, has each request's head checked
// before its body is read, hands whole requests to the handler with an Answer that may be
// called later from any thread, writes the answer when the client is still there, and logs
// one line per request (never a token, a password or a text).
//
// At the connection limit, the connection that has waited longest without anything owed to
// it or a signed-in body on its way gives way to the new one; when there is none, the new
// one gets 503.
class HttpFrontend : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(ApiRequest, Answer)>;
    /// Receives the verdict on a head; callable once, from any thread.
    using Decide = std::function<void(HeadVerdict)>;
    using HeadCheck = std::function<void(ApiRequest head, Decide decide)>;

    HttpFrontend(const HttpLimits& limits, const WallClock& clock, ServerLog& log,
                 QObject* parent = nullptr);
    ~HttpFrontend() override;

    /// Called on this object's thread for every whole request.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    /// Called on this object's thread for every head; without one, any body up to the
    /// largest allowed is read.
    void setHeadCheck(HeadCheck check) { m_headCheck = std::move(check); }
    /// Starts listening; false and a message when the address cannot be bound.
    bool listen(const QHostAddress& address, quint16 port, QString& message);
    /// Serves a socket that listens already (handed over by systemd).
    bool adopt(qintptr descriptor, QString& message);
    /// The address listened on.
    QHostAddress address() const;
    /// The port listened on.
    quint16 port() const;
    /// Stops accepting connections and closes idle ones; drained() follows once every
    /// answer owed has been written.
    void stop();
    /// Requests whose head has arrived and whose answer is owed.
    int inFlight() const { return m_checking + m_answering; }
    /// Client connections still open as far as this side has seen.
    int openConnections() const;
    const HttpLimits& limits() const { return m_limits; }
    /// Bytes held in the buffers of every connection.
    qint64 heldBytes() const;
    /// Body bytes reserved from the shared budget.
    qint64 reservedBytes() const;

signals:
    void drained();

private:
    struct Pending;

    void accept();
    void adopt(HttpConnection* connection);
    HttpConnection* oldestEvictable() const;
    void checkHead(HttpConnection* connection, const ApiRequest& head);
    void handle(HttpConnection* connection, const ApiRequest& request);
    void deliver(const std::shared_ptr<Pending>& pending, const ApiResponse& response);
    void logLine(const QString& peer, const QByteArray& method, const QString& path,
                 const ApiResponse& response, qint64 ms, bool gone);
    void sweep();
    void settle();

    const HttpLimits m_limits;
    const WallClock& m_clock;
    ServerLog& m_log;
    QTcpServer m_tcp;
    QList<HttpConnection*> m_connections;
    QTimer m_sweep;
    Handler m_handler;
    HeadCheck m_headCheck;
    int m_checking = 0;
    int m_answering = 0;
    bool m_stopping = false;
};
