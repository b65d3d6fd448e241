/*
 * Builds a WAV file: the header for mono 16-bit audio at the clip's rate, then each sample as two
 * little-endian bytes.
 */
#include "WavEncoder.h"

#include <QtEndian>

#include "WavHeader.h"

QByteArray WavEncoder::encode(const AudioClip& clip) {
    // Two bytes per sample, so 1000 samples give 2000 data bytes.
    const quint32 dataBytes = quint32(clip.samples.size()) * 2;
    QByteArray out = wavHeader({clip.sampleRate, 1, 16}, dataBytes);
    out.reserve(44 + qsizetype(dataBytes));
    for (const qint16 sample : clip.samples) {
        char bytes[2];
        qToLittleEndian(sample, bytes);
        out.append(bytes, 2);
    }
    return out;
}
