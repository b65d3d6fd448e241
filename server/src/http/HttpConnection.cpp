/*
 * Runs one client connection as an HTTP/1.1 state machine driven by process. The head is read
 * first; then, in checking, headArrived lets the owner judge it and call admit. Next comes the
 * body, then answering after requestArrived, until respond writes the answer and returns to head
 * or closes. A refusal writes its answer, half-closes and moves to draining, which discards input
 * up to a bound; finish emits closed once. Time-outs act only when checkDeadline is called with
 * the current time, and heldBytes and evictable report what the connection holds and whether it
 * may be dropped.
 */
#include "http/HttpConnection.h"

#include <sys/socket.h>
#include <QTcpSocket>

#include "WallClock.h"
#include "http/ChunkedDecoder.h"
#include "http/ClientAddress.h"
#include "http/HttpHeadParser.h"

namespace {

// What is read and dropped after a refusal while the client finishes sending, so that
// closing does not reset the connection before the client has read the answer.
constexpr qint64 maxDrainBytes = 64 * 1024 * 1024;

// An absent status yields an empty phrase, which writableStatus uses to map it to a general
// status.
QByteArray reasonPhrase(int status) {
    static const QHash<int, QByteArray> phrases{
        {100, "Continue"},
        {200, "OK"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {413, "Payload Too Large"},
        {415, "Unsupported Media Type"},
        {422, "Unprocessable Entity"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {507, "Insufficient Storage"},
    };
    return phrases.value(status);
}

// The statuses the application tells apart; any other becomes the general one of its class.
int writableStatus(int status) {
    if (!reasonPhrase(status).isEmpty()) {
        return status;
    }
    // For example, 418 becomes 400 and 599 becomes 500; a status below 400 that has no phrase also
    // becomes 500.
    return status >= 400 && status < 500 ? 400 : 500;
}

}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits, const WallClock& clock,
                               QObject* parent)
    : QObject(parent),
      m_socket(socket),
      m_limits(limits),
      m_clock(clock),
      m_peer(socket->peerAddress()),
      m_waitingSince(clock.nowMs()) {
    // The connection owns the socket from here, so deleting the connection deletes the socket.
    socket->setParent(this);
    // The socket stops taking from the network once this much waits for us.
    socket->setReadBufferSize(limits.readChunkBytes);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
    // readHead and drain both wait for an empty write buffer, so this resumes them once the answer
    // has gone out.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0) {
            process();
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
    m_started.start();
    // Bytes may have arrived before this object was listening.
    QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

qint64 HttpConnection::now() const {
    return m_clock.nowMs();
}

bool HttpConnection::connected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

// A signed-in upload in progress is kept, as are connections whose request is being checked or
// answered.
bool HttpConnection::evictable() const {
    switch (m_phase) {
        case Phase::head:
        case Phase::draining:
        case Phase::closing:
            return true;
        case Phase::body:
            return !m_signedIn;
        default:
            return false;
    }
}

// Counts capacities, not sizes, since space reserved for a body is held even before it fills.
qint64 HttpConnection::heldBytes() const {
    return m_input.capacity() + m_body.capacity() + m_socket->bytesAvailable() +
           m_socket->bytesToWrite();
}

void HttpConnection::process() {
    for (;;) {
        switch (m_phase) {
            case Phase::head:
                if (!readHead()) {
                    return;
                }
                break;
            case Phase::body:
                // Body and draining read what is available once; further bytes come with the next
                // readyRead.
                readBody();
                return;
            case Phase::draining:
                drain();
                return;
            default:
                return;
        }
    }
}

bool HttpConnection::readHead() {
    // The previous answer leaves first.
    if (m_socket->bytesToWrite() > 0) {
        return false;
    }
    // Reads at most the head limit plus four bytes, room for the closing CRLF CRLF; with a limit
    // of 8192 and 8000 bytes held, up to 196 more are taken.
    const qint64 room = m_limits.maxHeadBytes + 4 - m_input.size();
    if (room > 0) {
        m_input.append(m_socket->read(qMin(room, m_socket->bytesAvailable())));
    }
    // Blank lines between requests are allowed.
    while (m_headStartedAt < 0 && (m_input.startsWith('\n') || m_input.startsWith("\r\n"))) {
        m_input.remove(0, m_input.startsWith('\n') ? 1 : 2);
    }
    if (m_input.isEmpty()) {
        return false;
    }
    // The head time-out counts from the first byte of a head, not from the opening of the
    // connection.
    if (m_headStartedAt < 0) {
        m_headStartedAt = now();
        m_waitingSince = m_headStartedAt;
    }
    int breakLength = 0;
    const qsizetype end = HttpHeadParser::findEnd(m_input, breakLength);
    // A head ending past the limit, or a full buffer with no end in it, gets 431; m_request is
    // reset so that the refusal carries only the peer.
    if (end > m_limits.maxHeadBytes || (end < 0 && m_input.size() >= m_limits.maxHeadBytes + 4)) {
        m_request = ApiRequest{};
        m_request.peer = m_peer;
        refuse(ApiResponse::error(431, QStringLiteral("The request's headers are too large.")));
        return false;
    }
    if (end < 0) {
        return false;
    }
    HttpHeadParser::Result head = HttpHeadParser::parse(m_input.left(end));
    // Removes the head and its closing break; body bytes read with it stay in m_input for
    // readBody.
    m_input.remove(0, end + breakLength);
    ++m_serial;
    m_started.start();
    m_request = std::move(head.request);
    // m_peer keeps the socket's own address, so each later head on this connection is resolved
    // afresh.
    m_request.peer =
        ClientAddress::of(m_peer, m_request.header("X-Forwarded-For"), m_limits.trustedProxies);
    m_contentLength = head.contentLength;
    m_chunked = head.chunked;
    m_keepAlive = head.keepAlive;
    m_expectContinue = head.expectContinue;
    m_signedIn = false;
    if (head.errorStatus != 0) {
        // A bad head's body length is unknown, so none of it is read as body; drain discards
        // whatever follows.
        m_contentLength = -1;
        m_chunked = false;
        refuse(ApiResponse::error(head.errorStatus, head.error));
        return false;
    }
    // A declared size over the overall limit is refused before the owner sees the head; admit then
    // applies the request's own limit.
    if (m_contentLength > m_limits.maxBodyBytes) {
        refuse(ApiResponse::error(
            413, QStringLiteral("The upload is too large (at most %1 MB).")
                     .arg(double(m_limits.maxBodyBytes) / (1024 * 1024), 0, 'f', 1)));
        return false;
    }
    // Reading pauses until admit is called; bytes arriving meanwhile stay in the socket, because
    // process ignores this phase.
    m_phase = Phase::checking;
    emit headArrived(m_request);
    return false;
}

void HttpConnection::admit(const HeadVerdict& verdict, qint64 budgetLeft) {
    // An admit arriving after a refusal, a time-out or a close is ignored.
    if (m_phase != Phase::checking) {
        return;
    }
    if (verdict.refusal) {
        refuse(*verdict.refusal);
        return;
    }
    if (m_contentLength > verdict.bodyLimit) {
        refuse(verdict.tooLarge);
        return;
    }
    // A chunked body's size is unknown, so its whole limit must fit the budget; a fixed body needs
    // its declared length, and a missing length (-1) counts as zero.
    const qint64 need = m_chunked ? verdict.bodyLimit : qMax<qint64>(m_contentLength, 0);
    if (need > budgetLeft) {
        refuse(
            ApiResponse::error(503, QStringLiteral("The service is busy. Try again in a moment.")));
        return;
    }
    m_request.token = verdict.token;
    m_signedIn = verdict.token.has_value();
    // A request without a body is dispatched at once, without entering the body phase.
    if (!m_chunked && need == 0) {
        dispatch();
        return;
    }
    // m_reserved records the budget this body holds; respond, refuse and finish set it back to
    // zero.
    m_reserved = need;
    m_tooLarge = verdict.tooLarge;
    // The one buffer the body will ever need: it is not copied as it grows.
    m_body.reserve(need);
    if (m_chunked) {
        m_decoder = std::make_unique<ChunkedDecoder>(verdict.bodyLimit);
    }
    // Clients that ask (curl, for uploads) wait for this before sending the body.
    if (m_expectContinue) {
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    m_phase = Phase::body;
    m_progressAt = now();
    // Body bytes that arrived with the head are taken now instead of on the next readyRead.
    process();
}

void HttpConnection::readBody() {
    // Progress counts decoded body and undecoded input alike, so bytes of a slowly arriving size
    // line still reset the body time-out.
    const qint64 before = m_body.size() + m_input.size();
    if (m_decoder) {
        m_input.append(m_socket->read(qMin(m_limits.readChunkBytes, m_socket->bytesAvailable())));
        switch (m_decoder->feed(m_input, m_body)) {
            case ChunkedDecoder::Status::done:
                dispatch();
                return;
            case ChunkedDecoder::Status::tooLarge:
                refuse(m_tooLarge);
                return;
            case ChunkedDecoder::Status::malformed:
                refuse(ApiResponse::error(400, QStringLiteral("The request body is malformed.")));
                return;
            case ChunkedDecoder::Status::more:
                break;
        }
    } else {
        // Bytes read with the head come first, then the socket, never past the declared length:
        // with length 100, 30 bytes in m_input and 200 available, 30 and then 70 are taken, and
        // 130 stay in the socket for the next request.
        const qint64 fromInput = qMin(m_contentLength - m_body.size(), qint64(m_input.size()));
        m_body.append(m_input.constData(), fromInput);
        m_input.remove(0, fromInput);
        const qint64 want = m_contentLength - m_body.size();
        m_body.append(m_socket->read(qMin(want, m_socket->bytesAvailable())));
        if (m_body.size() == m_contentLength) {
            dispatch();
            return;
        }
    }
    if (m_body.size() + m_input.size() != before) {
        m_progressAt = now();
    }
}

void HttpConnection::dispatch() {
    m_phase = Phase::answering;
    m_decoder.reset();
    // The body moves into the emitted copy, and m_body is reassigned so that it holds no capacity
    // while the answer is prepared.
    ApiRequest request = m_request;
    request.body = std::move(m_body);
    m_body = QByteArray();
    emit requestArrived(request);
}

void HttpConnection::respond(const ApiResponse& response) {
    if (m_phase != Phase::answering) {
        return;
    }
    // A closeWhenIdle that came during checking or answering takes effect here, after the answer.
    const bool close = !m_keepAlive || m_closing;
    write(response, close);
    m_reserved = 0;
    m_request = ApiRequest{};
    m_contentLength = -1;
    m_chunked = false;
    if (close) {
        m_phase = Phase::closing;
        m_waitingSince = now();
        m_socket->disconnectFromHost();
        return;
    }
    // With keep-alive, the next request may already be waiting in m_input, so process runs again
    // at once.
    m_phase = Phase::head;
    // Once a request has been served, the wait before the next head uses the idle time-out instead
    // of the head time-out.
    m_served = true;
    m_headStartedAt = -1;
    m_waitingSince = now();
    process();
}

void HttpConnection::refuse(const ApiResponse& response) {
    emit refused(m_request, response);
    write(response, true);
    m_reserved = 0;
    m_body = QByteArray();
    m_decoder.reset();
    m_phase = Phase::draining;
    m_waitingSince = now();
    // The client may still be sending the refused body; up to 64 MB of it is read and dropped
    // before the connection is aborted.
    m_drainLeft = maxDrainBytes;
    // Nothing that follows a refusal is parsed as a request.
    m_input = QByteArray();
    drain();
}

void HttpConnection::drain() {
    // Once the answer has left, the client is told there is nothing more (it then closes);
    // what it still sends meanwhile is dropped.
    if (!m_halfClosed && m_socket->bytesToWrite() == 0) {
        m_halfClosed = true;
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    }
    m_drainLeft -= m_socket->skip(m_socket->bytesAvailable());
    if (m_drainLeft <= 0) {
        drop();
    }
}

void HttpConnection::write(const ApiResponse& response, bool close) {
    // A status without a phrase is written as 400 or 500, so the status line always has a reason
    // phrase.
    const int status = writableStatus(response.status);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                     "\r\nContent-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    if (close) {
        out += "Connection: close\r\n";
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    out += response.body;
    m_socket->write(out);
}

void HttpConnection::checkDeadline(qint64 nowMs) {
    // m_waitingSince is reset when a head starts, an answer is written or a refusal begins, so
    // waited measures only the current phase.
    const qint64 waited = nowMs - m_waitingSince;
    switch (m_phase) {
        case Phase::head:
            // A started head gets 408 after headTimeoutMs. A connection with no head yet is
            // dropped silently, after idleTimeoutMs once it has served a request and after
            // headTimeoutMs otherwise.
            if (m_headStartedAt >= 0 && waited >= m_limits.headTimeoutMs) {
                refuse(ApiResponse::error(408, QStringLiteral("The request took too long.")));
            } else if (m_headStartedAt < 0 &&
                       waited >= (m_served ? m_limits.idleTimeoutMs : m_limits.headTimeoutMs)) {
                drop();
            }
            break;
        case Phase::body:
            // Two clocks apply: bodyTimeoutMs since the last progress for everyone, and
            // headTimeoutMs since the head began for requests without a session token.
            if (nowMs - m_progressAt >= m_limits.bodyTimeoutMs ||
                (!m_signedIn && nowMs - m_headStartedAt >= m_limits.headTimeoutMs)) {
                refuse(ApiResponse::error(408, QStringLiteral("The request took too long.")));
            }
            break;
        case Phase::draining:
        case Phase::closing:
            // A client that holds a refused or closing connection open is aborted after
            // headTimeoutMs.
            if (waited >= m_limits.headTimeoutMs) {
                drop();
            }
            break;
        default:
            break;
    }
}

void HttpConnection::drop() {
    // abort discards unwritten data and closes at once, whereas disconnectFromHost would wait for
    // the write buffer to empty.
    m_socket->abort();
    finish();
}

void HttpConnection::closeWhenIdle() {
    m_closing = true;
    // A request being checked or answered is not cut off; respond reads m_closing and closes after
    // its answer.
    if (m_phase != Phase::checking && m_phase != Phase::answering && m_phase != Phase::closed) {
        m_phase = Phase::closing;
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::finish() {
    // Both drop and the socket's disconnected signal lead here, so closed is emitted only the
    // first time.
    if (m_phase == Phase::closed) {
        return;
    }
    m_phase = Phase::closed;
    // Releases the buffers and the reservation, so a closed connection holds nothing.
    m_reserved = 0;
    m_input = QByteArray();
    m_body = QByteArray();
    m_decoder.reset();
    emit closed();
}
