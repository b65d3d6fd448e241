#pragma once

#include <QByteArray>
#include <QtEndian>

// The 44-byte header of a plain WAV file: a RIFF chunk, a 16-byte format chunk and the data
// chunk's head, for PCM (format 1) or any other tag a test wants to see refused.
struct WavFormat {
    int sampleRate = 16000;
    int channels = 1;
    int bitsPerSample = 16;
    int formatTag = 1;
};

inline QByteArray wavHeader(const WavFormat& format, quint32 dataBytes) {
    const auto put = [](QByteArray& out, auto value) {
        char bytes[sizeof(value)];
        qToLittleEndian(value, bytes);
        out.append(bytes, sizeof(value));
    };
    const int blockAlign = format.channels * format.bitsPerSample / 8;
    QByteArray out;
    out.reserve(44);
    out.append("RIFF", 4);
    put(out, quint32(36 + dataBytes));
    out.append("WAVEfmt ", 8);
    put(out, quint32(16));
    put(out, quint16(format.formatTag));
    put(out, quint16(format.channels));
    put(out, quint32(format.sampleRate));
    put(out, quint32(format.sampleRate * blockAlign));
    put(out, quint16(blockAlign));
    put(out, quint16(format.bitsPerSample));
    out.append("data", 4);
    put(out, dataBytes);
    return out;
}
