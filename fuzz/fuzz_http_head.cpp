// Feeds arbitrary bytes to the reader of request heads: a head it accepts frames its body
// one way only, within the header limit, with names that are tokens and values without
// control characters.
#include <cstddef>
#include <cstdint>

#include "http/HttpHeadParser.h"

namespace {

bool isClean(const QByteArray& value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray buffer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int breakLength = 0;
    const qsizetype end = HttpHeadParser::findEnd(buffer, breakLength);
    if (end >= 0 && (end + breakLength > buffer.size() || (breakLength != 2 && breakLength != 4))) {
        __builtin_trap();
    }
    const HttpHeadParser::Result head = HttpHeadParser::parse(end >= 0 ? buffer.left(end) : buffer);
    if (head.errorStatus != 0) {
        if (head.error.isEmpty() ||
            (head.errorStatus != 400 && head.errorStatus != 431 && head.errorStatus != 501)) {
            __builtin_trap();
        }
        return 0;
    }
    if ((head.chunked && head.contentLength >= 0) || head.contentLength < -1 ||
        head.request.headers.size() > 100 || head.request.method.isEmpty() ||
        head.request.path.isEmpty()) {
        __builtin_trap();
    }
    for (const auto& [name, value] : head.request.headers) {
        if (name.isEmpty() || name.contains(':') || !isClean(name) || !isClean(value)) {
            __builtin_trap();
        }
    }
    return 0;
}
