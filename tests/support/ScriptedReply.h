#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// How the test server answers one request.
struct ScriptedReply {
    enum class Ending {
        complete,         // the whole reply with its Content-Length
        closeDelimited,   // no Content-Length: the body ends when the connection closes
        dropBeforeReply,  // the connection closes without a byte of reply
        dropMidBody,      // status, headers and half the announced body, then the close
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Real seconds before answering. Only to outlast a client's (small) time-out.
    double delay = 0;
    Ending ending = Ending::complete;

    /// A JSON reply.
    static ScriptedReply json(int status, QByteArray body) {
        return {status, {{"Content-Type", "application/json"}}, std::move(body)};
    }
    /// A reply that ends some other way.
    static ScriptedReply ended(Ending ending, int status = 200, QByteArray body = {}) {
        ScriptedReply reply{status, {}, std::move(body)};
        reply.ending = ending;
        return reply;
    }
    /// No answer for far longer than any test waits.
    static ScriptedReply silent() {
        ScriptedReply reply;
        reply.delay = 3600;
        return reply;
    }
};
