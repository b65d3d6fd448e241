/*
 * Walks the chunks of a RIFF/WAVE file from offset 12. It takes the sample rate from a "fmt "
 * chunk and the samples from the first "data" chunk that follows a mono 16-bit PCM format.
 */
#include "WavReader.h"

#include <QFile>
#include <QtEndian>

std::optional<AudioClip> WavReader::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray wav = file.readAll();
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    AudioClip clip;
    bool pcm16 = false;
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        // Each chunk has an 8-byte header made of a 4-byte id and a little-endian size; a chunk
        // that runs past the end of the file rejects the file.
        const qsizetype size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        const char* body = wav.constData() + at + 8;
        if (at + 8 + size > wav.size()) {
            return std::nullopt;
        }
        // The checks are format tag 1 (PCM), one channel, and 16 bits per sample at offset 14.
        if (id == "fmt " && size >= 16) {
            pcm16 = qFromLittleEndian<quint16>(body) == 1 &&
                    qFromLittleEndian<quint16>(body + 2) == 1 &&
                    qFromLittleEndian<quint16>(body + 14) == 16;
            clip.sampleRate = int(qFromLittleEndian<quint32>(body + 4));
        } else if (id == "data" && pcm16) {
            clip.samples.resize(size / 2);
            for (qsizetype i = 0; i < size / 2; ++i) {
                clip.samples[i] = qFromLittleEndian<qint16>(body + 2 * i);
            }
            return clip;
        }
        // Chunks are padded to an even length, so a chunk of size 3 advances by 8 + 3 + 1 = 12
        // bytes.
        at += 8 + size + (size % 2);
    }
    return std::nullopt;
}
