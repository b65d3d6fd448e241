#include "WavEncoder.h"

#include <QtEndian>

namespace {

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

}  // namespace

QByteArray WavEncoder::encode(const AudioClip& clip) {
    const quint32 dataBytes = quint32(clip.samples.size()) * 2;
    const quint32 rate = quint32(clip.sampleRate);
    QByteArray out;
    out.reserve(44 + qsizetype(dataBytes));
    out.append("RIFF");
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    put32(out, 16);        // size of the format chunk
    put16(out, 1);         // PCM
    put16(out, 1);         // mono
    put32(out, rate);      // samples per second
    put32(out, rate * 2);  // bytes per second
    put16(out, 2);         // bytes per frame
    put16(out, 16);        // bits per sample
    out.append("data");
    put32(out, dataBytes);
    for (const qint16 sample : clip.samples) {
        put16(out, quint16(sample));
    }
    return out;
}
