#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "AudioClip.h"

// Reads the recordings the service accepts: RIFF/WAVE, linear PCM, 16-bit, mono. 16 kHz is
// expected; rates from 8 to 48 kHz are converted to it.
class WavDecoder {
public:
    struct Outcome {
        std::optional<AudioClip> clip;
        /// Why the file was refused, written for the user.
        QString error;
    };

    /// The clip at 16 kHz, or a refusal; recordings longer than maxSeconds are refused.
    static Outcome decode(const QByteArray& wav, double maxSeconds);
};
