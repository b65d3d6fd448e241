/*
 * Builds a 440 Hz sine as interleaved PCM samples and puts wavHeader's header for the given layout
 * in front of them.
 */
#include "TestWav.h"

#include <QtEndian>

#include <cmath>
#include <numbers>
#include "WavHeader.h"

namespace {

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

}  // namespace

QByteArray TestWav::make(int rate, int channels, int bits, qint64 frames, int format) {
    QByteArray samples;
    for (qint64 i = 0; i < frames; ++i) {
        // Every channel of a frame gets the same value. 8-bit samples are unsigned around 128,
        // from 28 to 228; otherwise they are signed 16-bit little-endian, peaking at 12000.
        const double value = std::sin(2 * std::numbers::pi * 440 * double(i) / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                samples.append(char(quint8(128 + value * 100)));
            } else {
                put16(samples, quint16(qint16(value * 12000)));
            }
        }
    }
    return wavHeader({rate, channels, bits, format}, quint32(samples.size())) + samples;
}
