#pragma once

#include <QString>
#include <optional>

#include "AudioClip.h"

// Reads the test recordings: RIFF/WAVE, PCM, 16-bit, mono, any rate.
class WavReader {
public:
    /// The clip in the file at path; none when it is not such a file.
    static std::optional<AudioClip> read(const QString& path);
};
