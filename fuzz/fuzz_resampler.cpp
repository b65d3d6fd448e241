// Feeds arbitrary samples at the rates uploads may have (8 to 48 kHz) to the resampler: the
// output has the target rate and exactly the length the ratio of the rates gives.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Resampler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int from = 8000 + (data[0] << 8 | data[1]) % 40001;
    AudioClip clip;
    clip.sampleRate = from;
    clip.samples.resize(static_cast<qsizetype>((size - 2) / 2));
    if (!clip.samples.isEmpty()) {
        std::memcpy(clip.samples.data(), data + 2, clip.samples.size() * sizeof(qint16));
    }
    const AudioClip out = Resampler::resample(clip);
    if (out.samples.size() != clip.samples.size() * 16000 / from ||
        (!out.samples.isEmpty() && out.sampleRate != 16000)) {
        __builtin_trap();
    }
    return 0;
}
