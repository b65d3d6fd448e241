#pragma once

#include "AudioClip.h"

// Converts mono audio to another sample rate with a windowed-sinc filter whose cut-off is
// the lower of the two Nyquist frequencies, so that nothing above it folds back.
class Resampler {
public:
    /// clip at rate to (16 kHz by default); the clip itself when it already has that rate or
    /// no rate at all.
    static AudioClip resample(const AudioClip& clip, int to = 16000);
};
