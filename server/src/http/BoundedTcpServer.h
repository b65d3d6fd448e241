#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// The listening socket under the HTTP server. It bounds what one client can make the service
// hold: each connection buffers at most one request of the largest allowed size (a declared
// larger body gets 413 at once), header blocks are bounded, and so is the number of open
// connections.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT

public:
    BoundedTcpServer(qint64 maxBodyBytes, int maxConnections, QObject* parent = nullptr);

    /// The object whose reading of sockets stops when a request is refused here.
    void setReader(QObject* reader) { m_reader = reader; }
    /// The open connections.
    QList<QTcpSocket*> connections() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void inspect(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status, const QByteArray& reason, const QString& message);

    const qint64 m_maxBodyBytes;
    const int m_maxConnections;
    QPointer<QObject> m_reader;
    QList<QPointer<QTcpSocket>> m_sockets;
};
