/*
 * Opens a raw TCP connection to the service on localhost and reads what it sends back. It polls
 * with QTest::qWait so that events keep running for the service in this same thread. received
 * gathers every byte read, and status parses the last answer in it.
 */
#include "RawClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTest>

RawClient::RawClient(quint16 port) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The service runs in this thread: it accepts only while events are processed.
    const QDeadlineTimer deadline(10000);
    // Gives up quietly after ten seconds; callers check isConnected.
    while (socket.state() != QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        QTest::qWait(1);
    }
}

bool RawClient::isConnected() const {
    return socket.state() == QAbstractSocket::ConnectedState;
}

void RawClient::send(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
}

QByteArray RawClient::waitFor(const QByteArray& text, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!received.contains(text) && isConnected() && !deadline.hasExpired()) {
        QTest::qWait(10);
        received += socket.readAll();
    }
    // A last read picks up bytes that arrived with the close or after the final wait.
    received += socket.readAll();
    return received;
}

bool RawClient::waitForClose(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (isConnected() && !deadline.hasExpired()) {
        QTest::qWait(10);
        received += socket.readAll();
    }
    return !isConnected();
}

int RawClient::status() const {
    const qsizetype at = received.lastIndexOf("HTTP/1.1 ");
    // Takes the three characters after the last "HTTP/1.1 ". For "HTTP/1.1 413 ..." at index 0,
    // mid(9, 3) is "413"; with no match the status is 0.
    return at < 0 ? 0 : received.mid(at + 9, 3).toInt();
}
