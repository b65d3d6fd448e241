#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <functional>

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"

class BoundedTcpServer;
class ServerLog;

// The HTTP side: receives requests, hands each to the handler with an Answer that may be
// called later from any thread, writes the answer when the client is still there, and logs
// one line per request (never a token, a password or a text). One request at a time per
// connection; a client that pipelines is disconnected.
class HttpFrontend : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(ApiRequest, Answer)>;

    HttpFrontend(qint64 maxBodyBytes, int maxConnections, ServerLog& log,
                 QObject* parent = nullptr);
    ~HttpFrontend() override;

    /// Called on this object's thread for every request.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    /// Starts listening; false and a message when the address cannot be bound.
    bool listen(const QHostAddress& address, quint16 port, QString& message);
    /// The port listened on.
    quint16 port() const;
    /// Stops accepting connections and closes idle ones; drained() follows once every
    /// answer owed has been written.
    void stop();
    /// Requests received and not yet answered.
    int inFlight() const { return m_inFlight; }
    /// Client connections still open as far as this side has seen.
    int openConnections() const;

signals:
    void drained();

private:
    struct Pending;

    void receive(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void deliver(const std::shared_ptr<Pending>& pending, const ApiResponse& response);

    ServerLog& m_log;
    QHttpServer m_http;
    BoundedTcpServer* m_tcp;
    Handler m_handler;
    int m_inFlight = 0;
    bool m_stopping = false;
};
