/*
 * Accepts TCP connections, wraps each in an HttpConnection and routes its signals. A head goes to
 * the head check, or to a default verdict, and comes back through admit(). A whole request goes to
 * the handler and comes back through deliver(). Both callbacks post their work back to this
 * object's thread, and they compare the connection's serial so an answer meant for an earlier
 * request or a vanished connection is not written. m_checking and m_answering count what is owed;
 * once stopping, settle() emits drained() when both are zero. A sweep each second lets every
 * connection end waits that have lasted too long.
 */
#include "http/HttpFrontend.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>

#include "ServerLog.h"
#include "WallClock.h"
#include "http/HttpConnection.h"

namespace {

// Deadlines are checked only at this interval, so a wait can outlast its limit by up to about a
// second.
constexpr int sweepMs = 1000;

// Answers a connection beyond the limit and closes it.
void turnAway(QTcpSocket* socket) {
    const QByteArray body =
        ApiResponse::error(503, QStringLiteral("The service is busy. Try again in a moment.")).body;
    // The socket never joins m_connections, so it deletes itself once the disconnect completes.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Written raw because no HttpConnection exists for it; Content-Length is taken from the body
    // so the client can frame the answer.
    socket->write(
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
        "Connection: close\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // disconnectFromHost() writes out what is still buffered before it closes.
    socket->disconnectFromHost();
}

}  // namespace

// A snapshot of one handed-out request, shared with its Answer so that it outlives the connection;
// the QPointer turns null if the connection is deleted.
struct HttpFrontend::Pending {
    QPointer<HttpConnection> connection;
    // The connection's serial at hand-out; deliver() writes only while the connection still
    // reports it.
    quint64 serial = 0;
    // The time since the head arrived, at hand-out; the timer adds the time spent in the handler.
    qint64 startedMs = 0;
    QElapsedTimer timer;
    QByteArray method;
    QString path;
    QString peer;
    // Only the first call of an Answer counts, so m_answering is decremented once per request.
    bool answered = false;
};

HttpFrontend::HttpFrontend(const HttpLimits& limits, const WallClock& clock, ServerLog& log,
                           QObject* parent)
    : QObject(parent), m_limits(limits), m_clock(clock), m_log(log) {
    connect(&m_tcp, &QTcpServer::newConnection, this, &HttpFrontend::accept);
    connect(&m_sweep, &QTimer::timeout, this, &HttpFrontend::sweep);
}

HttpFrontend::~HttpFrontend() = default;

bool HttpFrontend::listen(const QHostAddress& address, quint16 port, QString& message) {
    if (!m_tcp.listen(address, port)) {
        message = QStringLiteral("Cannot listen on %1:%2: %3")
                      .arg(address.toString())
                      .arg(port)
                      .arg(m_tcp.errorString());
        return false;
    }
    // The sweep runs only once a socket is listening.
    m_sweep.start(sweepMs);
    return true;
}

bool HttpFrontend::adopt(qintptr descriptor, QString& message) {
    if (!m_tcp.setSocketDescriptor(descriptor)) {
        message =
            QStringLiteral("Cannot serve the socket handed over: %1").arg(m_tcp.errorString());
        return false;
    }
    m_sweep.start(sweepMs);
    return true;
}

QHostAddress HttpFrontend::address() const {
    return m_tcp.serverAddress();
}

quint16 HttpFrontend::port() const {
    return m_tcp.serverPort();
}

int HttpFrontend::openConnections() const {
    // m_connections may still hold a connection that has lost its client, until its closed signal
    // removes it.
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [](const HttpConnection* c) { return c->connected(); }));
}

qint64 HttpFrontend::heldBytes() const {
    qint64 held = 0;
    for (const HttpConnection* connection : m_connections) {
        held += connection->heldBytes();
    }
    return held;
}

qint64 HttpFrontend::reservedBytes() const {
    qint64 reserved = 0;
    for (const HttpConnection* connection : m_connections) {
        reserved += connection->reservedBytes();
    }
    return reserved;
}

void HttpFrontend::accept() {
    // Takes every pending connection in one pass, so none waits for the next signal.
    while (m_tcp.hasPendingConnections()) {
        QTcpSocket* socket = m_tcp.nextPendingConnection();
        // At the limit, the longest-waiting evictable connection is dropped to make room; when
        // none can give way, the newcomer gets 503 and is never wrapped. For example, with a limit
        // of 2 and both connections answering, a third is turned away.
        if (m_connections.size() >= m_limits.maxConnections) {
            HttpConnection* oldest = oldestEvictable();
            if (!oldest) {
                turnAway(socket);
                continue;
            }
            oldest->drop();
        }
        adopt(new HttpConnection(socket, m_limits, m_clock, this));
    }
}

void HttpFrontend::adopt(HttpConnection* connection) {
    m_connections << connection;
    connect(connection, &HttpConnection::headArrived, this,
            [this, connection](const ApiRequest& head) { checkHead(connection, head); });
    connect(connection, &HttpConnection::requestArrived, this,
            [this, connection](const ApiRequest& request) { handle(connection, request); });
    connect(connection, &HttpConnection::refused, this,
            [this, connection](const ApiRequest& head, const ApiResponse& response) {
                logLine(head.peer.toString(), head.method, head.path, response,
                        connection->elapsedMs(), false);
            });
    connect(connection, &HttpConnection::closed, this, [this, connection] {
        // Removed before deleteLater(), so the byte totals and connection counts stop including it
        // at once.
        m_connections.removeAll(connection);
        connection->deleteLater();
    });
}

HttpConnection* HttpFrontend::oldestEvictable() const {
    HttpConnection* oldest = nullptr;
    for (HttpConnection* connection : m_connections) {
        if (connection->evictable() &&
            (!oldest || connection->waitingSince() < oldest->waitingSince())) {
            oldest = connection;
        }
    }
    return oldest;
}

void HttpFrontend::checkHead(HttpConnection* connection, const ApiRequest& head) {
    // Counted before the check runs, so inFlight() includes the head while it is being checked.
    // The decrement in the posted lambda runs even when the connection is gone, so the count stays
    // balanced.
    ++m_checking;
    // By the time the verdict arrives, the connection may be closed or on a later request; the
    // QPointer and serial catch both cases.
    const QPointer<HttpConnection> target(connection);
    const quint64 serial = connection->serial();
    Decide decide = [this, target, serial](HeadVerdict verdict) {
        // Always posted, even when decide is called synchronously below, so admit() never runs
        // inside the headArrived emission.
        QMetaObject::invokeMethod(
            this,
            [this, target, serial, verdict = std::move(verdict)]() mutable {
                --m_checking;
                if (target && target->serial() == serial) {
                    // While stopping, a verdict without a refusal becomes a 503, so no new body is
                    // read.
                    if (m_stopping && !verdict.refusal) {
                        verdict.refusal =
                            ApiResponse::error(503, QStringLiteral("The service is stopping."));
                    }
                    // The budget is the memory limit minus what all connections have reserved; for
                    // example, 8 MB less 3 MB reserved leaves 5 MB.
                    target->admit(verdict, m_limits.maxBodyMemory - reservedBytes());
                }
                settle();
            },
            Qt::QueuedConnection);
    };
    // Without a head check, every head may send a body of up to maxBodyBytes, and a 413 is
    // prepared for anything larger.
    if (!m_headCheck) {
        HeadVerdict verdict;
        verdict.bodyLimit = m_limits.maxBodyBytes;
        verdict.tooLarge = ApiResponse::error(413, QStringLiteral("The request is too large."));
        decide(verdict);
        return;
    }
    m_headCheck(head, std::move(decide));
}

void HttpFrontend::handle(HttpConnection* connection, const ApiRequest& request) {
    auto pending = std::make_shared<Pending>();
    pending->connection = connection;
    pending->serial = connection->serial();
    pending->startedMs = connection->elapsedMs();
    pending->timer.start();
    pending->method = request.method;
    pending->path = request.path;
    pending->peer = request.peer.toString();
    // Counted before the handler runs; deliver() takes it back.
    ++m_answering;
    Answer answer = [this, pending](ApiResponse response) {
        QMetaObject::invokeMethod(
            this, [this, pending, response = std::move(response)] { deliver(pending, response); },
            Qt::QueuedConnection);
    };
    // Goes through the same Answer path, so the counter, the log line and the write stay the same
    // as for a handled request.
    if (m_stopping || !m_handler) {
        answer(ApiResponse::error(503, QStringLiteral("The service is stopping.")));
        return;
    }
    m_handler(request, std::move(answer));
}

void HttpFrontend::deliver(const std::shared_ptr<Pending>& pending, const ApiResponse& response) {
    if (pending->answered) {
        return;
    }
    pending->answered = true;
    HttpConnection* connection = pending->connection.data();
    // The answer is written only when the connection exists, is still on the same request and is
    // connected; otherwise it is only logged, marked as client gone.
    const bool there =
        connection && connection->serial() == pending->serial && connection->connected();
    if (there) {
        // Told before respond(), so the connection closes after this answer instead of reading
        // another request.
        if (m_stopping) {
            connection->closeWhenIdle();
        }
        connection->respond(response);
    }
    logLine(pending->peer, pending->method, pending->path, response,
            pending->startedMs + pending->timer.elapsed(), !there);
    --m_answering;
    settle();
}

void HttpFrontend::logLine(const QString& peer, const QByteArray& method, const QString& path,
                           const ApiResponse& response, qint64 ms, bool gone) {
    // One arg() call: outside text must not be read for markers of a later one.
    m_log.write(QStringLiteral("%1 %2 %3 %4 %5 ms %6 B%7%8")
                    .arg(peer, method.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(method),
                         path.isEmpty() ? QStringLiteral("-") : ServerLog::escaped(path),
                         QString::number(response.status), QString::number(ms),
                         QString::number(response.body.size()),
                         response.user.isEmpty() ? QString() : QLatin1Char(' ') + response.user,
                         gone ? QStringLiteral(" (client gone)") : QString()));
}

void HttpFrontend::sweep() {
    const qint64 now = m_clock.nowMs();
    // Loops over a copy, so a connection that closes during the loop cannot disturb it.
    for (HttpConnection* connection : QList<HttpConnection*>(m_connections)) {
        connection->checkDeadline(now);
    }
}

void HttpFrontend::settle() {
    if (m_stopping && inFlight() == 0) {
        emit drained();
    }
}

void HttpFrontend::stop() {
    // A second call does nothing.
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    m_tcp.close();
    for (HttpConnection* connection : QList<HttpConnection*>(m_connections)) {
        connection->closeWhenIdle();
    }
    if (inFlight() == 0) {
        // Queued, so a caller that connects to drained() after stop() returns still receives it.
        QMetaObject::invokeMethod(this, &HttpFrontend::drained, Qt::QueuedConnection);
    }
}
