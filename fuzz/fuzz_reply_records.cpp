// Feeds arbitrary bytes to the decoders of the service's replies: whatever arrives, they
// answer a value or a decoding error.
#include <cstddef>
#include <cstdint>

#include "service/ReplyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Result<QString> text = ReplyDecoder::text(body);
    const Result<QString> failure = ReplyDecoder::failure(body);
    const Result<AccountRecord> account = ReplyDecoder::account(body);
    // Each result is either a value or an error of the decoding domain, never anything else.
    for (const Error* error : {text ? nullptr : &text.error(), failure ? nullptr : &failure.error(),
                               account ? nullptr : &account.error()}) {
        if (error && error->domain != Error::decodingDomain) {
            __builtin_trap();
        }
    }
    return 0;
}
