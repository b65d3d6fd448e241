#pragma once

#include <qcorotask.h>

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "Result.h"
#include "platform/CancelToken.h"

// Sends HTTP requests. Failures of the stack come back as TransportError values; any reply
// with a status, whatever it is, is a success here.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    /// Sends the request; cancelling the token aborts it with Error::cancelled().
    virtual QCoro::Task<Result<HttpResponse>> send(HttpRequest request,
                                                   CancelToken cancel = {}) = 0;
};
