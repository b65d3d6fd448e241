/*
 * Decodes a chunked body step by step with a state machine. It reads a size line, then that many
 * data bytes, then the line break closing them, and returns to a size line until a zero size
 * switches to trailer lines, which end at a blank one. feed loops through the states until input
 * runs short and then returns more. m_state and m_left keep its position between calls. takeLine
 * adds every line's bytes to m_lineBytes, so size lines and trailers share one budget for the
 * whole body.
 */
#include "http/ChunkedDecoder.h"

#include <algorithm>
#include <cctype>

namespace {

// Chunk-size lines and trailers together, per body.
constexpr qint64 maxLineBytes = 32 * 1024;

}  // namespace

bool ChunkedDecoder::takeLine(QByteArray& input, QByteArray& line) {
    const qsizetype end = input.indexOf('\n');
    if (end < 0) {
        return false;
    }
    line = input.left(end);
    input.remove(0, end + 1);
    m_lineBytes += end + 1;
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return true;
}

ChunkedDecoder::Status ChunkedDecoder::feed(QByteArray& input, QByteArray& body) {
    for (;;) {
        QByteArray line;
        switch (m_state) {
            case State::size: {
                if (!takeLine(input, line)) {
                    // An incomplete line already past the budget cannot become valid, so it fails
                    // now instead of waiting for more.
                    return m_lineBytes + input.size() > maxLineBytes ? Status::malformed
                                                                     : Status::more;
                }
                const qsizetype extension = line.indexOf(';');
                const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
                bool ok = false;
                m_left = digits.toLongLong(&ok, 16);
                // The hex check and the 15-digit cap admit only plain hex digits, and 15 of them
                // stay below the largest qint64.
                const bool hex = std::all_of(digits.cbegin(), digits.cend(),
                                             [](char c) { return std::isxdigit(uchar(c)) != 0; });
                if (!ok || !hex || digits.isEmpty() || digits.size() > 15 ||
                    m_lineBytes > maxLineBytes) {
                    return Status::malformed;
                }
                // Checked before any data is taken: with 900 bytes held, a limit of 1000 and a
                // declared size of 200, the chunk is refused.
                if (body.size() + m_left > m_limit) {
                    return Status::tooLarge;
                }
                m_state = m_left == 0 ? State::trailer : State::data;
                break;
            }
            case State::data: {
                const qint64 taken = qMin(m_left, qint64(input.size()));
                body.append(input.constData(), taken);
                input.remove(0, taken);
                m_left -= taken;
                if (m_left > 0) {
                    return Status::more;
                }
                m_state = State::dataEnd;
                break;
            }
            case State::dataEnd:
                if (!takeLine(input, line)) {
                    // Only the CR of a CRLF may wait for its LF; two or more bytes without a line
                    // feed mean the data ran past its declared size.
                    return input.size() > 1 ? Status::malformed : Status::more;
                }
                if (!line.isEmpty()) {
                    return Status::malformed;
                }
                m_state = State::size;
                break;
            case State::trailer:
                if (!takeLine(input, line)) {
                    return m_lineBytes + input.size() > maxLineBytes ? Status::malformed
                                                                     : Status::more;
                }
                if (m_lineBytes > maxLineBytes) {
                    return Status::malformed;
                }
                // The blank line after the trailers ends the body; trailer lines themselves are
                // read and discarded.
                if (line.isEmpty()) {
                    return Status::done;
                }
                break;
        }
    }
}
