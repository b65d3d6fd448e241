/*
 * Streams samples straight into an owner-only WAV file. open() writes a header counting no
 * samples, append() rewrites the header's sizes after each second of audio beyond what it last
 * counted, and finish() writes the final sizes and cuts the file to them. m_sizedBytes tracks what
 * the on-disk header counts, and the static repair() rebuilds a header from a file's length alone.
 */
#include "WavWriter.h"

#include "WavHeader.h"

namespace {

constexpr int channels = 1;
constexpr int bytesPerSample = 2;
constexpr int headerBytes = 44;
const QByteArray riffTag = QByteArrayLiteral("RIFF");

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
    m_sizedBytes = 0;
    m_failure.clear();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        m_file.write(header(m_sampleRate, 0)) != headerBytes) {
        // The error is taken before discard() closes and deletes the file.
        Error error{QStringLiteral("File"), m_file.error(), m_file.errorString()};
        discard();
        return error;
    }
    return std::nullopt;
}

bool WavWriter::append(const char* pcm, qsizetype bytes) {
    if (!m_file.isOpen() || !m_failure.isEmpty() || bytes <= 0) {
        // True only for an empty chunk while no write has failed; after a failure every call
        // returns false.
        return bytes == 0 && m_failure.isEmpty();
    }
    const qint64 written = m_file.write(pcm, bytes);
    if (written > 0) {
        m_dataBytes += written;
    }
    if (written != bytes) {
        m_failure = m_file.errorString();
        // A partial sample would shift every later one; the header will count whole ones.
        m_dataBytes -= m_dataBytes % bytesPerSample;
        return false;
    }
    // At 16000 Hz this rewrites the header every 32000 bytes.
    if (m_dataBytes - m_sizedBytes >= qint64(m_sampleRate) * bytesPerSample * channels &&
        !writeSizes()) {
        m_failure = m_file.errorString();
        return false;
    }
    return true;
}

bool WavWriter::writeSizes() {
    const qint64 end = headerBytes + m_dataBytes;
    const bool ok =
        m_file.seek(0) &&
        m_file.write(header(m_sampleRate, static_cast<quint32>(m_dataBytes))) == headerBytes &&
        m_file.seek(end);
    if (ok) {
        m_sizedBytes = m_dataBytes;
    }
    return ok;
}

bool WavWriter::finish() {
    if (!m_file.isOpen()) {
        return false;
    }
    // Rewriting the header takes no new space, so it works on a full disk too; the samples
    // after a failed write are cut off.
    const bool ok = writeSizes() && m_file.resize(headerBytes + m_dataBytes) && m_file.flush();
    m_file.close();
    return ok && m_failure.isEmpty();
}

std::optional<double> WavWriter::repair(const QString& path, int sampleRate) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.read(4) != riffTag) {
        return std::nullopt;
    }
    qint64 dataBytes = file.size() - headerBytes;
    // A 32045-byte file holds 32001 sample bytes, trimmed to 32000: one second at 16000 Hz.
    dataBytes -= dataBytes % bytesPerSample;
    if (dataBytes <= 0) {
        return std::nullopt;
    }
    if (!file.seek(0) ||
        file.write(header(sampleRate, static_cast<quint32>(dataBytes))) != headerBytes ||
        !file.resize(headerBytes + dataBytes)) {
        return std::nullopt;
    }
    return static_cast<double>(dataBytes) / (bytesPerSample * channels) / sampleRate;
}

void WavWriter::discard() {
    m_file.close();
    // The file is removed too, and dataBytes resets so duration() reads zero.
    m_file.remove();
    m_dataBytes = 0;
}

double WavWriter::duration() const {
    return static_cast<double>(m_dataBytes) / (bytesPerSample * channels) / m_sampleRate;
}
