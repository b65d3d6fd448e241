/*
 * Turns a Qt network post into a blocking call. Both post overloads hand wait a lambda that issues
 * the request on a manager wait creates. wait then spins a local event loop until the reply
 * finishes, grows past the size cap, or the deadline fires. Aborts from the size check and from
 * the timer are recorded in flags, so the outcome can tell them apart from an unreachable server.
 */
#include "BlockingHttpClient.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Transcripts and clean-ups are a few KiB; anything near this is not an answer.
constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;

// The manager, loop and timer live on this stack frame and are declared before the reply, so the
// reply is destroyed first. The lambdas capture the flags and the reply by reference, which holds
// because the loop runs only inside this call.
UpstreamReply wait(const std::function<QNetworkReply*(QNetworkAccessManager&)>& send,
                   int timeoutMs) {
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    const std::unique_ptr<QNetworkReply> reply(send(manager));
    bool timedOut = false;
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Both the announced total and the bytes received so far are checked. A reply that announces
    // more than 4 MiB is cut at once, and one without a known length is cut once it passes 4 MiB.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         if (received > maxReplyBytes || total > maxReplyBytes) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(timeoutMs);
    // A reply that has already finished would not emit finished again. Without this check the loop
    // would wait for the deadline and report a time-out.
    if (!reply->isFinished()) {
        loop.exec();
    }

    UpstreamReply result;
    // The abort flags are checked before the status because an aborted reply may already carry
    // one. A status of 0 means no HTTP status came back at all.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        result.outcome = UpstreamReply::Outcome::tooLarge;
    } else if (timedOut) {
        result.outcome = UpstreamReply::Outcome::timedOut;
    } else if (result.status == 0) {
        result.outcome = UpstreamReply::Outcome::unreachable;
    } else {
        // Only an answered reply carries a body. Error statuses such as 500 still count as
        // answered, leaving them to the caller.
        result.outcome = UpstreamReply::Outcome::answered;
        result.body = reply->readAll();
    }
    return result;
}

}  // namespace

UpstreamReply BlockingHttpClient::post(const QNetworkRequest& request, const QByteArray& body,
                                       int timeoutMs) {
    return wait([&](QNetworkAccessManager& manager) { return manager.post(request, body); },
                timeoutMs);
}

UpstreamReply BlockingHttpClient::post(const QNetworkRequest& request, QHttpMultiPart* form,
                                       int timeoutMs) {
    return wait([&](QNetworkAccessManager& manager) { return manager.post(request, form); },
                timeoutMs);
}
