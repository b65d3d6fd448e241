#pragma once

#include <optional>

#include "service/HttpTransport.h"

// Passes requests on to another transport, recording each as its sender built it; can
// shorten every time-out so that time-out paths run in a fraction of a second.
class ForwardingTransport : public HttpTransport {
public:
    explicit ForwardingTransport(HttpTransport& next) : m_next(next) {}
    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel) override;

    /// Every request as it was handed in, before any override.
    const QList<HttpRequest>& requests() const { return m_requests; }
    /// Seconds to use instead of each request's own time-out; none keeps it.
    std::optional<double> timeoutOverride;

private:
    HttpTransport& m_next;
    QList<HttpRequest> m_requests;
};
