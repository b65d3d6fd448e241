#include "WavWriter.h"

#include <QtEndian>

namespace {

constexpr int channels = 1;
constexpr int bytesPerSample = 2;
constexpr int headerBytes = 44;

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

WavWriter::WavWriter(int sampleRate) : m_sampleRate(sampleRate) {}

WavWriter::~WavWriter() {
    if (m_file.isOpen()) {
        finish();
    }
}

QByteArray WavWriter::header(int sampleRate, quint32 dataBytes) {
    QByteArray out;
    out.reserve(headerBytes);
    out.append("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    put32(out, 16);  // size of the format chunk
    put16(out, 1);   // integer PCM
    put16(out, channels);
    put32(out, static_cast<quint32>(sampleRate));
    put32(out, static_cast<quint32>(sampleRate * channels * bytesPerSample));
    put16(out, channels * bytesPerSample);
    put16(out, 8 * bytesPerSample);
    out.append("data", 4);
    put32(out, dataBytes);
    return out;
}

std::optional<Error> WavWriter::open(const QString& path) {
    m_file.setFileName(path);
    m_dataBytes = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        m_file.write(header(m_sampleRate, 0)) != headerBytes) {
        Error error{QStringLiteral("File"), m_file.error(), m_file.errorString()};
        discard();
        return error;
    }
    return std::nullopt;
}

bool WavWriter::append(const char* pcm, qsizetype bytes) {
    if (!m_file.isOpen() || bytes <= 0) {
        return bytes == 0;
    }
    const qint64 written = m_file.write(pcm, bytes);
    if (written > 0) {
        m_dataBytes += written;
    }
    return written == bytes;
}

bool WavWriter::finish() {
    if (!m_file.isOpen()) {
        return false;
    }
    const bool ok =
        m_file.seek(0) &&
        m_file.write(header(m_sampleRate, static_cast<quint32>(m_dataBytes))) == headerBytes &&
        m_file.flush();
    m_file.close();
    return ok;
}

void WavWriter::discard() {
    m_file.close();
    m_file.remove();
    m_dataBytes = 0;
}

double WavWriter::duration() const {
    return static_cast<double>(m_dataBytes) / (bytesPerSample * channels) / m_sampleRate;
}
