#pragma once

#include "AudioClip.h"

// Converts mono audio to another sample rate with a windowed-sinc filter whose cut-off is
// the lower of the two Nyquist frequencies, so that nothing above it folds back. The filter's
// weights are computed once per conversion, for at most a few thousand phases (between which
// they are interpolated when the rates' ratio has more), so the work grows with the length
// only: at most two multiply-adds per filter tap and output sample, whatever the rates.
class Resampler {
public:
    /// What one conversion computed.
    struct Work {
        /// Filter weights (each a sine and two cosines).
        qint64 weights = 0;
        qint64 multiplyAdds = 0;
    };

    /// clip at rate to (16 kHz by default); the clip itself when it already has that rate or
    /// no rate at all. Adds what it computed to work when given.
    static AudioClip resample(const AudioClip& clip, int to = 16000, Work* work = nullptr);
    /// How many samples clip's length at rate from comes to at rate to.
    static qint64 outputLength(int from, int to, qint64 samples);
};
