#pragma once

#include <QQueue>

#include "service/HttpTransport.h"

// A transport that answers from a queue of scripted outcomes, at once, and records every
// request. A request with nothing scripted fails the running test and gets status 599.
class FakeHttpTransport : public HttpTransport {
public:
    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel) override;

    /// Queues a reply with this status and body.
    void respond(int status, QByteArray body = {});
    /// Queues a failure of the stack (or any other error).
    void fail(Error error);

    /// Every request sent so far, in order.
    const QList<HttpRequest>& requests() const { return m_requests; }
    /// Scripted outcomes not used yet.
    qsizetype pending() const { return m_script.size(); }

private:
    QQueue<Result<HttpResponse>> m_script;
    QList<HttpRequest> m_requests;
};
