#include "TestWav.h"

#include <QtEndian>
#include <cmath>
#include <numbers>

namespace {

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

}  // namespace

QByteArray TestWav::make(int rate, int channels, int bits, qint64 frames, int format) {
    const int blockAlign = channels * bits / 8;
    QByteArray samples;
    for (qint64 i = 0; i < frames; ++i) {
        const double value = std::sin(2 * std::numbers::pi * 440 * double(i) / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                samples.append(char(quint8(128 + value * 100)));
            } else {
                put16(samples, quint16(qint16(value * 12000)));
            }
        }
    }
    QByteArray wav("RIFF");
    put32(wav, quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    put32(wav, 16);
    put16(wav, quint16(format));
    put16(wav, quint16(channels));
    put32(wav, quint32(rate));
    put32(wav, quint32(rate * blockAlign));
    put16(wav, quint16(blockAlign));
    put16(wav, quint16(bits));
    wav.append("data");
    put32(wav, quint32(samples.size()));
    return wav + samples;
}
