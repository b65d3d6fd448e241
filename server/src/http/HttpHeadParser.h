#pragma once

#include <QByteArray>
#include <QString>

#include "http/ApiRequest.h"

// Reads the head of an HTTP/1.x request (its request line and headers). Anything that could
// frame the body two ways (two lengths, a length and chunking, folded or spaced header names)
// is refused rather than guessed.
class HttpHeadParser {
public:
    struct Result {
        /// Method, decoded path, query and headers; the peer is not set.
        ApiRequest request;
        /// The declared body length; -1 when none is declared.
        qint64 contentLength = -1;
        bool chunked = false;
        /// False for "Connection: close" and for HTTP/1.0.
        bool keepAlive = true;
        bool expectContinue = false;
        /// 0 when the head is usable; otherwise the status to answer and why.
        int errorStatus = 0;
        QString error;
    };

    /// Parses a head, given without the blank line that ends it.
    static Result parse(const QByteArray& head);
    /// Where the blank line that ends a head starts in buffer, and the length of the line
    /// break pair; -1 while there is none.
    static qsizetype findEnd(const QByteArray& buffer, int& breakLength);
};
