/*
 * Parses one HTTP/1.x request from the front of a byte buffer. It splits the head at the first
 * blank line, reads the request line and headers, and then takes a body of the declared
 * Content-Length. Bytes are removed from the buffer only once the whole request is present.
 */
#include "HttpRequestParser.h"

HttpRequestParser::Status HttpRequestParser::take(QByteArray& buffer, ServedRequest& out) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return Status::incomplete;
    }
    // Splitting on LF alone leaves a CR at the end of each line, which the trims below remove; for
    // example, "Host: x\r" becomes name "Host" and value "x".
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        return Status::malformed;
    }
    ServedRequest request;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    if (question >= 0) {
        request.query = request.target.mid(question + 1);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line with no colon (-1) or one that starts with a colon (0) makes the whole request
        // malformed.
        if (colon <= 0) {
            return Status::malformed;
        }
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    // The client sends every body with its length; anything else is not expected here.
    if (request.header("Transfer-Encoding")) {
        return Status::malformed;
    }
    const qsizetype bodyStart = headEnd + 4;
    qsizetype end = bodyStart;
    if (const auto length = request.header("Content-Length")) {
        bool ok = false;
        const qsizetype size = length->toLongLong(&ok);
        if (!ok || size < 0) {
            return Status::malformed;
        }
        // If too few body bytes have arrived, the buffer is left untouched and the next read tries
        // again; for example, Content-Length 10 with 6 bytes after the head waits.
        if (buffer.size() - bodyStart < size) {
            return Status::incomplete;
        }
        request.body = buffer.mid(bodyStart, size);
        end = bodyStart + size;
    }
    buffer.remove(0, end);
    out = std::move(request);
    return Status::complete;
}
