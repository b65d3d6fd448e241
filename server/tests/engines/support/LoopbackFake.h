#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QQueue>
#include <QThread>
#include <QUrl>
#include <optional>

class QTcpServer;
class QTcpSocket;

// An HTTP server on 127.0.0.1, on a thread of its own so that a test can call a blocking
// engine directly. It records every request and answers each with the next queued reply; a
// request with nothing queued gets 599, which the engines report as a failure.
class LoopbackFake {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool silent = false;  // never answer
        QList<QPair<QByteArray, QByteArray>> headers;

        /// A JSON answer.
        static Reply json(int status, QByteArray body) {
            return {status, std::move(body), false, {}};
        }
        /// No answer at all.
        static Reply silence() { return {0, {}, true, {}}; }
        /// A temporary redirect to location.
        static Reply redirect(const QByteArray& location) {
            return {307, "{}", false, {{"Location", location}}};
        }
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        /// The first header of that name (any case), none when absent.
        std::optional<QByteArray> header(const QByteArray& name) const;
    };

    LoopbackFake();
    ~LoopbackFake();
    LoopbackFake(const LoopbackFake&) = delete;
    LoopbackFake& operator=(const LoopbackFake&) = delete;

    /// "http://127.0.0.1:<port>" with path.
    QUrl url(const QString& path) const;
    /// Queues the answer to the next request.
    void enqueue(Reply reply);
    /// Every request received so far.
    QList<Request> requests() const;
    /// A loopback address where nothing listens (the port was free a moment ago).
    static QUrl unusedUrl(const QString& path);

private:
    void accept();
    void read(QTcpSocket* socket, QByteArray& buffer);

    QThread m_thread;
    QObject* m_host;  // lives on m_thread, parent of the server and its sockets
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QQueue<Reply> m_replies;
    QList<Request> m_requests;
};
