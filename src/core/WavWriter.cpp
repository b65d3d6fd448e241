#include "WavWriter.h"

#include "WavHeader.h"

namespace {

constexpr int channels = 1;
constexpr int bytesPerSample = 2;
constexpr int headerBytes = 44;

}  // namespace

WavWriter::WavWriter(int sampleRate) : m_sampleRate(sampleRate) {}

WavWriter::~WavWriter() {
    if (m_file.isOpen()) {
        finish();
    }
}

QByteArray WavWriter::header(int sampleRate, quint32 dataBytes) {
    return wavHeader({sampleRate, channels, 8 * bytesPerSample}, dataBytes);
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
