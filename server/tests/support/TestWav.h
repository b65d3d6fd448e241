#pragma once

#include <QByteArray>

// WAV files for tests: a sine tone in any PCM layout.
class TestWav {
public:
    /// A RIFF/WAVE file of format tag `format` (1 = PCM), channels, bits and rate, holding
    /// frames frames of a 440 Hz tone.
    static QByteArray make(int rate, int channels, int bits, qint64 frames, int format = 1);
    /// A mono 16-bit 16 kHz recording of that many seconds.
    static QByteArray speech(double seconds) { return make(16000, 1, 16, qint64(seconds * 16000)); }
};
