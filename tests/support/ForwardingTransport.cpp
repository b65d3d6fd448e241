/*
 * Records each request before any time-out override, then awaits the next transport's reply using
 * the possibly shortened time-out.
 */
#include "ForwardingTransport.h"

QCoro::Task<Result<HttpResponse>> ForwardingTransport::send(HttpRequest request,
                                                            CancelToken cancel) {
    m_requests.append(request);
    if (timeoutOverride) {
        request.timeout = *timeoutOverride;
    }
    co_return co_await m_next.send(std::move(request), std::move(cancel));
}
