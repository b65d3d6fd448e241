#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <optional>

// A loopback TCP relay in front of the service that keeps every byte the application sent,
// so that a test sees the requests exactly as they went out (the service does not keep
// recordings). It runs on the test's event loop.
class RecordingProxy : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;  // without the query
        QByteArray body;
    };

    explicit RecordingProxy(quint16 targetPort, QObject* parent = nullptr);
    /// The port the application talks to; 0 when listening failed.
    quint16 port() const { return m_server.serverPort(); }
    /// The complete requests seen so far, in the order they were complete.
    QList<Request> requests() const { return m_requests; }
    /// The last complete request to the path, if any.
    std::optional<Request> last(const QByteArray& method, const QByteArray& path) const;
    /// While held, the service's answers wait here; letting go delivers them, in order.
    void holdAnswers(bool hold);

signals:
    void answersLetGo();

private:
    void accept();
    /// Moves the complete requests at the start of a connection's bytes to the list.
    void take(QByteArray& pending);

    QTcpServer m_server;
    quint16 m_target;
    QList<Request> m_requests;
    bool m_holding = false;
};
