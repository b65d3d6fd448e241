#pragma once

#include <QByteArray>

#include "ServedRequest.h"

// Takes one complete HTTP/1.1 request off the front of a receive buffer.
class HttpRequestParser {
public:
    enum class Status { incomplete, complete, malformed };

    /// complete: the request is in out and removed from buffer; incomplete: wait for more;
    /// malformed also covers bodies without a Content-Length (chunked uploads).
    static Status take(QByteArray& buffer, ServedRequest& out);
};
