/*
 * Every request is recorded first, so cancelled and unscripted requests also appear in requests().
 * Scripted outcomes are used in the order they were queued.
 */
#include "FakeHttpTransport.h"

#include <QTest>

QCoro::Task<Result<HttpResponse>> FakeHttpTransport::send(HttpRequest request, CancelToken cancel) {
    m_requests.append(request);
    if (cancel.isCancelled()) {
        co_return Error::cancelled();
    }
    // qFail marks the running test failed, but the coroutine still returns, so the caller gets a
    // 599 response.
    if (m_script.isEmpty()) {
        const QByteArray what = "FakeHttpTransport: nothing scripted for " + request.method + ' ' +
                                request.url.toEncoded();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        co_return HttpResponse{599, {}, "unexpected request"};
    }
    co_return m_script.dequeue();
}

void FakeHttpTransport::respond(int status, QByteArray body) {
    m_script.enqueue(HttpResponse{status, {}, std::move(body)});
}

void FakeHttpTransport::fail(Error error) {
    m_script.enqueue(std::move(error));
}
