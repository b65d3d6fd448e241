#pragma once

#include <QByteArray>
#include <QTcpSocket>

// One raw connection to the service, for what the application's client never sends: heads
// split anywhere, slow bodies, connections left open.
class RawClient {
public:
    explicit RawClient(quint16 port);

    bool isConnected() const;
    void send(const QByteArray& bytes);
    /// Waits (processing events) until what arrived contains text or the connection closed;
    /// what arrived so far.
    QByteArray waitFor(const QByteArray& text, int timeoutMs = 10000);
    /// Waits until the service has closed the connection.
    bool waitForClose(int timeoutMs = 10000);
    /// The status of the last answer received ("HTTP/1.1 <status> ..."); 0 when none.
    int status() const;

    QTcpSocket socket;
    QByteArray received;
};
