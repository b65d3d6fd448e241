#pragma once

#include <QNetworkRequest>

#include "UpstreamReply.h"

class QHttpMultiPart;

// Posts a request and waits for the answer on the calling thread. Engines run on worker
// threads with no event loop of their own, so each call makes its own network manager and runs
// a local event loop until the reply or the deadline: nothing is shared between threads and
// nothing is left running between calls. The price is a new connection per request, small next
// to a transcription.
class BlockingHttpClient {
public:
    /// Posts body and returns the answer, or how the request failed within timeoutMs.
    static UpstreamReply post(const QNetworkRequest& request, const QByteArray& body,
                              int timeoutMs);
    /// Posts a multipart form and returns the answer, or how it failed within timeoutMs.
    static UpstreamReply post(const QNetworkRequest& request, QHttpMultiPart* form, int timeoutMs);
};
