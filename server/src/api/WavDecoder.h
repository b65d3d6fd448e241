#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "AudioClip.h"

// Reads the recordings the service accepts: RIFF/WAVE, linear PCM, 16-bit, mono. 16 kHz is
// expected; rates from 8 to 48 kHz are converted to it, for at most as long as the
// application records (longer ones must be sent at 16 kHz), which bounds the work of one
// upload's conversion.
class WavDecoder {
public:
    struct Outcome {
        std::optional<AudioClip> clip;
        /// Why the file was refused, written for the user.
        QString error;
    };

    /// The clip at its own rate, or a refusal; recordings longer than maxSeconds are refused,
    /// and so are those that would convert to nothing or take too long to convert. Quick: the
    /// conversion is left to the engines' workers.
    static Outcome read(const QByteArray& wav, double maxSeconds);
    /// The clip at 16 kHz, or a refusal.
    static Outcome decode(const QByteArray& wav, double maxSeconds);
};
