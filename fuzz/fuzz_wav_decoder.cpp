// Feeds arbitrary bytes to the decoder of uploaded recordings: it answers a 16 kHz clip no
// longer than the limit, or a refusal with a reason, never both.
#include <cstddef>
#include <cstdint>

#include "api/WavDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Short enough that inputs of a few kilobytes reach the limit.
    constexpr double maxSeconds = 0.1;
    const QByteArray wav(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const WavDecoder::Outcome outcome = WavDecoder::decode(wav, maxSeconds);
    if (outcome.clip.has_value() == !outcome.error.isEmpty()) {
        __builtin_trap();
    }
    if (outcome.clip && (outcome.clip->sampleRate != 16000 || outcome.clip->samples.isEmpty() ||
                         outcome.clip->samples.size() > maxSeconds * 16000)) {
        __builtin_trap();
    }
    return 0;
}
