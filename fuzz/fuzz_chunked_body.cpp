// Feeds an arbitrary chunked body to the decoder in pieces, the way the network delivers it:
// the outcome, the body and what is left over are the same as for the body in one piece, and
// the body never exceeds the limit.
#include <cstddef>
#include <cstdint>

#include "http/ChunkedDecoder.h"

namespace {

constexpr qint64 limit = 1024;

struct Outcome {
    ChunkedDecoder::Status status = ChunkedDecoder::Status::more;
    QByteArray body;
    QByteArray left;
};

// Feeds input in pieces of the given size (0: all at once), as a connection appends what
// arrives to what the decoder left unread.
Outcome decode(const QByteArray& input, qsizetype piece) {
    ChunkedDecoder decoder(limit);
    Outcome outcome;
    qsizetype offset = 0;
    do {
        const qsizetype take = piece == 0 ? input.size() : qMin(piece, input.size() - offset);
        outcome.left.append(input.mid(offset, take));
        offset += take;
        outcome.status = decoder.feed(outcome.left, outcome.body);
    } while (outcome.status == ChunkedDecoder::Status::more && offset < input.size());
    // What has not arrived yet is left over too.
    outcome.left.append(input.mid(offset));
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const qsizetype piece = 1 + data[0] % 16;
    const QByteArray input(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const Outcome whole = decode(input, 0);
    const Outcome pieces = decode(input, piece);
    if (whole.body.size() > limit || whole.status != pieces.status || whole.body != pieces.body ||
        (whole.status == ChunkedDecoder::Status::done && whole.left != pieces.left)) {
        __builtin_trap();
    }
    return 0;
}
