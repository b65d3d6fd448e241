#pragma once

#include <QByteArray>

#include "AudioClip.h"

// Writes audio as a WAV file: RIFF, PCM, 16-bit, mono.
class WavEncoder {
public:
    /// The WAV file of clip.
    static QByteArray encode(const AudioClip& clip);
};
