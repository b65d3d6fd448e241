#pragma once

#include <QByteArray>

// Decodes a chunked request body as it arrives, never holding more than its limit: the
// declared size of each chunk is checked before its data is taken.
class ChunkedDecoder {
public:
    enum class Status { more, done, tooLarge, malformed };

    explicit ChunkedDecoder(qint64 limit) : m_limit(limit) {}

    /// Takes what it can from the front of input and appends the data to body. After done,
    /// what is left in input belongs to the next request.
    Status feed(QByteArray& input, QByteArray& body);

private:
    enum class State { size, data, dataEnd, trailer };

    /// The next line of input without its line break; false while it is incomplete.
    bool takeLine(QByteArray& input, QByteArray& line);

    const qint64 m_limit;
    State m_state = State::size;
    qint64 m_left = 0;
    qint64 m_lineBytes = 0;
};
