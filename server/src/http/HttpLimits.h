#pragma once

#include <QHostAddress>
#include <QList>

// What one client, and all of them together, can make the HTTP side hold and for how long.
struct HttpLimits {
    /// A request head (request line and headers) larger than this gets 431.
    qint64 maxHeadBytes = 32 * 1024;
    /// The largest body of any request; a larger declared body gets 413 at once.
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    /// The bodies being read at once, together; a request whose body does not fit gets 503.
    qint64 maxBodyMemory = 256 * 1024 * 1024;
    /// What a socket takes from the network before it waits for us to read.
    qint64 readChunkBytes = 64 * 1024;
    int maxConnections = 256;
    /// From a connection's first byte of a request to the end of its head (and, without a
    /// session token, the end of its body).
    int headTimeoutMs = 10 * 1000;
    /// Longest pause in a body.
    int bodyTimeoutMs = 30 * 1000;
    /// How long a kept-alive connection may wait for its next request.
    int idleTimeoutMs = 60 * 1000;
    /// Proxies whose X-Forwarded-For names the client.
    QList<QHostAddress> trustedProxies;

    /// The most the HTTP side holds in buffers at once, besides one answer per connection: per
    /// connection a head and a chunk in the socket (each at most twice over while a buffer
    /// grows), and the bodies' budget.
    qint64 worstCaseBytes() const {
        return qint64(maxConnections) * 2 * (maxHeadBytes + readChunkBytes) + maxBodyMemory;
    }
};
