#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <memory>

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "http/HeadVerdict.h"
#include "http/HttpLimits.h"

class ChunkedDecoder;
class QTcpSocket;
class WallClock;

// One client connection. It reads one request at a time within the limits: the head first
// (whatever its segmentation), which the frontend checks before any of the body is read; then
// the body, into one buffer of the size admitted; then it waits for the answer. The next
// request is read once the answer has left, so a client that does not read its answers holds
// one at most.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    enum class Phase { head, checking, body, answering, draining, closing, closed };

    HttpConnection(QTcpSocket* socket, const HttpLimits& limits, const WallClock& clock,
                   QObject* parent = nullptr);
    ~HttpConnection() override;

    Phase phase() const { return m_phase; }
    /// Counts the requests of this connection, so that a late answer finds its own.
    quint64 serial() const { return m_serial; }
    QHostAddress peer() const { return m_peer; }
    /// Milliseconds since the current request's head arrived.
    qint64 elapsedMs() const { return m_started.elapsed(); }
    bool connected() const;

    /// Goes on after the head check: reads the body, or answers at once and closes.
    /// budgetLeft is what the shared body budget can still give.
    void admit(const HeadVerdict& verdict, qint64 budgetLeft);
    /// Writes the answer to the request handed out.
    void respond(const ApiResponse& response);
    /// Ends a wait that has lasted too long.
    void checkDeadline(qint64 nowMs);
    /// Closes at once, without an answer.
    void drop();
    /// Closes as soon as no answer is owed (the service stops).
    void closeWhenIdle();

    /// Nothing of it is being answered and it is not reading a signed-in body: it may give
    /// way to a new connection.
    bool evictable() const;
    /// When its current wait began (wall milliseconds).
    qint64 waitingSince() const { return m_waitingSince; }
    /// Body bytes reserved from the shared budget.
    qint64 reservedBytes() const { return m_reserved; }
    /// Bytes held in its buffers and its socket's.
    qint64 heldBytes() const;

signals:
    /// A head arrived; the frontend answers with admit().
    void headArrived(const ApiRequest& head);
    /// A whole request arrived; the frontend answers with respond().
    void requestArrived(const ApiRequest& request);
    /// The connection answered by itself (a malformed, refused, too large or late request).
    void refused(const ApiRequest& head, const ApiResponse& response);
    void closed();

private:
    void process();
    bool readHead();
    void readBody();
    void drain();
    void dispatch();
    void refuse(const ApiResponse& response);
    void write(const ApiResponse& response, bool close);
    void finish();
    qint64 now() const;

    QTcpSocket* m_socket;
    const HttpLimits m_limits;
    const WallClock& m_clock;
    const QHostAddress m_peer;
    Phase m_phase = Phase::head;
    quint64 m_serial = 0;
    QByteArray m_input;
    ApiRequest m_request;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    bool m_keepAlive = true;
    bool m_expectContinue = false;
    bool m_signedIn = false;
    bool m_served = false;
    bool m_closing = false;
    bool m_halfClosed = false;
    QByteArray m_body;
    std::unique_ptr<ChunkedDecoder> m_decoder;
    ApiResponse m_tooLarge;
    qint64 m_reserved = 0;
    qint64 m_drainLeft = 0;
    qint64 m_waitingSince = 0;
    qint64 m_headStartedAt = -1;
    qint64 m_progressAt = 0;
    QElapsedTimer m_started;
};
