/*
 * Splits a request head into lines, accepting either CRLF or bare LF. It checks the request line,
 * the target and the version, then reads the headers one at a time. Anything that would let the
 * body be framed two ways is refused. A failure is reported in Result.errorStatus: 400 for a
 * malformed head, 431 for too many headers, 501 for a transfer coding other than chunked.
 */
#include "http/HttpHeadParser.h"

#include <QUrl>
#include <algorithm>
#include <cctype>

namespace {

// Counts the lines after the request line; more than this gives 431 before any header is
// inspected.
constexpr int maxHeaders = 100;

bool isTokenChar(char c) {
    // Token characters as HTTP defines them: ASCII letters, digits and this punctuation; locale
    // settings play no part.
    static const QByteArray punctuation = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           punctuation.contains(c);
}

bool isToken(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isTokenChar);
}

// Control characters other than tab have no place in a header value.
bool isCleanValue(const QByteArray& value) {
    return std::none_of(value.cbegin(), value.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // DEL is refused along with the C0 controls.
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

HttpHeadParser::Result malformed(const QString& why) {
    HttpHeadParser::Result result;
    result.errorStatus = 400;
    result.error = why;
    return result;
}

}  // namespace

// The earlier of the two terminators wins. For example, "GET / HTTP/1.1\n\n" gives 14 with
// breakLength 2, and a mixed "\r\n\n" is found as "\n\n", its stray CR being chopped later by
// parse().
qsizetype HttpHeadParser::findEnd(const QByteArray& buffer, int& breakLength) {
    const qsizetype crlf = buffer.indexOf("\r\n\r\n");
    const qsizetype lf = buffer.indexOf("\n\n");
    if (lf >= 0 && (crlf < 0 || lf < crlf)) {
        breakLength = 2;
        return lf;
    }
    breakLength = 4;
    return crlf;
}

HttpHeadParser::Result HttpHeadParser::parse(const QByteArray& head) {
    // CRs are chopped from each line, so CRLF and bare LF lines read alike.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    // Exactly single spaces are required: "GET  / HTTP/1.1" splits into four parts and is refused,
    // as is an empty head.
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0])) {
        return malformed(QStringLiteral("The request line is malformed."));
    }
    const QByteArray& target = requestLine[1];
    const QByteArray& version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return malformed(QStringLiteral("Only HTTP/1.0 and HTTP/1.1 are spoken here."));
    }
    // An origin-form target gets a placeholder host so QUrl can parse it; an absolute target must
    // use the http scheme, which refuses "*" and authority forms.
    const bool origin = target.startsWith('/');
    const QUrl url = origin ? QUrl::fromEncoded("http://localhost" + target, QUrl::StrictMode)
                            : QUrl::fromEncoded(target, QUrl::StrictMode);
    if (!url.isValid() || (!origin && url.scheme() != QLatin1String("http"))) {
        return malformed(QStringLiteral("The request target is malformed."));
    }
    if (lines.size() > maxHeaders) {
        Result result;
        result.errorStatus = 431;
        result.error = QStringLiteral("The request has too many headers.");
        return result;
    }

    Result result;
    result.request.method = requestLine[0];
    result.request.path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    result.request.query = QUrlQuery(url);
    // HTTP/1.0 stays non-persistent, because only "close" is acted on below.
    result.keepAlive = version == "HTTP/1.1";
    for (const QByteArray& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A space before the colon, or a line that continues the previous one, is read
        // differently by different servers: refused so that nobody in front reads it
        // otherwise.
        if (colon <= 0 || !isToken(name) || !isCleanValue(value)) {
            return malformed(QStringLiteral("A request header is malformed."));
        }
        // Every header is kept, in order and with duplicates.
        result.request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            const bool digits = std::all_of(value.cbegin(), value.cend(),
                                            [](char c) { return std::isdigit(uchar(c)) != 0; });
            // The digit check refuses a sign that toLongLong() would accept, and 18 digits keeps
            // the value within qint64. A repeated equal length passes; a different one, or an
            // empty value, is refused.
            if (!ok || !digits || value.size() > 18 ||
                (result.contentLength >= 0 && result.contentLength != length)) {
                return malformed(QStringLiteral("The body length is malformed."));
            }
            result.contentLength = length;
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            // "gzip, chunked" or a second Transfer-Encoding header gives 501.
            if (value.compare("chunked", Qt::CaseInsensitive) != 0 || result.chunked) {
                Result refused;
                refused.errorStatus = 501;
                refused.error = QStringLiteral("Only chunked bodies are understood here.");
                return refused;
            }
            result.chunked = true;
        } else if (name.compare("connection", Qt::CaseInsensitive) == 0) {
            if (value.compare("close", Qt::CaseInsensitive) == 0) {
                result.keepAlive = false;
            }
        } else if (name.compare("expect", Qt::CaseInsensitive) == 0) {
            // When Expect appears more than once, the last one decides.
            result.expectContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        }
    }
    if (result.chunked && result.contentLength >= 0) {
        return malformed(QStringLiteral("The body is framed twice."));
    }
    return result;
}
