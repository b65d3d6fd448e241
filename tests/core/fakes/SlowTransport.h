#pragma once

#include "platform/Clock.h"
#include "service/HttpTransport.h"

// Hands each request to another transport only after a delay in virtual time, as a service
// that takes a while to answer.
class SlowTransport : public HttpTransport {
public:
    SlowTransport(HttpTransport& next, Clock& clock) : m_next(next), m_clock(clock) {}
    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel) override {
        // WORKAROUND: g++ 12 mis-compiles co_await inside a short-circuit condition.
        if (delay > 0) {
            const bool slept = co_await m_clock.sleep(delay, cancel);
            if (!slept) {
                co_return Error::cancelled();
            }
        }
        Result<HttpResponse> response = co_await m_next.send(std::move(request), std::move(cancel));
        co_return response;
    }

    /// Seconds before each request goes on; 0 passes it on at once.
    double delay = 0;

private:
    HttpTransport& m_next;
    Clock& m_clock;
};
