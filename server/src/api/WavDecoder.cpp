/*
 * Reads a RIFF/WAVE upload into an AudioClip of 16-bit mono samples. read() walks the chunks from
 * offset 12 and validates the fmt chunk's format, channel count, sample size and rate. At the
 * first data chunk it checks the length limits and copies the samples at their own rate. decode()
 * does the same and then resamples to 16 kHz. Every failure is returned as a sentence for the
 * user.
 */
#include "api/WavDecoder.h"

#include <QtEndian>

#include "RecordingLimit.h"
#include "Resampler.h"

namespace {

constexpr int targetRate = 16000;
constexpr int lowestRate = 8000;
constexpr int highestRate = 48000;
constexpr quint16 pcmFormat = 1;
constexpr quint16 extensibleFormat = 0xFFFE;

// A refusal carries no clip, only the reason.
WavDecoder::Outcome refuse(const QString& reason) {
    return {std::nullopt, reason};
}

// WAV fields are little-endian whatever the host's byte order.
quint16 u16(const char* data) {
    return qFromLittleEndian<quint16>(data);
}

quint32 u32(const char* data) {
    return qFromLittleEndian<quint32>(data);
}

const QString truncated = QStringLiteral("The recording is incomplete: the file was cut short.");

}  // namespace

WavDecoder::Outcome WavDecoder::decode(const QByteArray& wav, double maxSeconds) {
    Outcome outcome = read(wav, maxSeconds);
    if (outcome.clip) {
        // Resampling happens only on success; an error outcome passes through unchanged.
        outcome.clip = Resampler::resample(*outcome.clip, targetRate);
    }
    return outcome;
}

WavDecoder::Outcome WavDecoder::read(const QByteArray& wav, double maxSeconds) {
    // The RIFF size field at bytes 4–7 is not used; the chunks are walked up to the end of the
    // upload instead.
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        return refuse(QStringLiteral("The upload is not a WAV recording."));
    }
    const char* data = wav.constData();
    qint64 offset = 12;
    bool haveFormat = false;
    int rate = 0;
    // Each chunk is an 8-byte header (a 4-byte id and a 32-bit size) followed by its body. The
    // loop ends when no full header remains.
    while (offset + 8 <= wav.size()) {
        const QByteArray id(data + offset, 4);
        // The size is held in 64 bits, so body + size cannot overflow even when the size is near 4
        // GiB.
        const qint64 size = u32(data + offset + 4);
        const qint64 body = offset + 8;
        if (body + size > wav.size()) {
            return refuse(truncated);
        }
        if (id == "fmt ") {
            // The first 16 bytes hold the format, channels, rate, byte rate, block alignment and
            // bits per sample, with the bits at offset 14.
            if (size < 16) {
                return refuse(QStringLiteral("The recording's format description is damaged."));
            }
            quint16 format = u16(data + body);
            // This lets extensible-format PCM pass the same checks as plain PCM.
            if (format == extensibleFormat && size >= 40) {
                // The sub-format GUID starts with the real format tag.
                format = u16(data + body + 24);
            }
            const int channels = u16(data + body + 2);
            // The rate is kept outside the loop because the data chunk needs it. If there are
            // several fmt chunks, the last valid one wins.
            rate = int(u32(data + body + 4));
            const int bits = u16(data + body + 14);
            if (format != pcmFormat) {
                return refuse(QStringLiteral("The recording is not linear PCM audio (format %1).")
                                  .arg(format));
            }
            if (channels != 1) {
                return refuse(QStringLiteral("The recording must be mono; it has %1 channels.")
                                  .arg(channels));
            }
            if (bits != 16) {
                return refuse(
                    QStringLiteral("The recording must use 16-bit samples; it uses %1-bit samples.")
                        .arg(bits));
            }
            if (rate < lowestRate || rate > highestRate) {
                return refuse(
                    QStringLiteral("The recording's sample rate (%1 Hz) is not supported; "
                                   "record at 16000 Hz.")
                        .arg(rate));
            }
            // This is set only after every check has passed, so a data chunk that comes before a
            // valid fmt chunk is refused.
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                return refuse(QStringLiteral("The recording has no format description."));
            }
            if (size % 2 != 0) {
                return refuse(truncated);
            }
            if (size == 0) {
                return refuse(QStringLiteral("The recording is empty."));
            }
            // For example, 320000 bytes at 16000 Hz are 160000 samples, which is 10 seconds. The
            // rate cannot be zero here, since the fmt checks kept it within 8000–48000.
            const double seconds = double(size / 2) / rate;
            if (seconds > maxSeconds) {
                return refuse(QStringLiteral("The recording is too long (%1 seconds; at most %2).")
                                  .arg(qRound(seconds))
                                  .arg(maxSeconds));
            }
            // A recording that needs conversion also faces maxRecordingSeconds, while a 16 kHz
            // recording only faces maxSeconds.
            if (rate != targetRate && seconds > maxRecordingSeconds) {
                return refuse(QStringLiteral("The recording is too long to convert from %1 Hz "
                                             "(at most %2 seconds); record at 16000 Hz.")
                                  .arg(rate)
                                  .arg(maxRecordingSeconds));
            }
            // A few samples at a higher rate can come to less than one at 16 kHz.
            if (Resampler::outputLength(rate, targetRate, size / 2) == 0) {
                return refuse(QStringLiteral("The recording is empty."));
            }
            AudioClip clip;
            clip.samples.resize(size / 2);
            for (qint64 i = 0; i < clip.samples.size(); ++i) {
                // The two bytes are read as unsigned and then reinterpreted as signed, so 0xFFFF
                // becomes -1.
                clip.samples[i] = qint16(u16(data + body + 2 * i));
            }
            clip.sampleRate = rate;
            return {std::move(clip), {}};
        }
        // Chunks are padded to an even size.
        offset = body + size + (size % 2);
    }
    // Reaching this point means no data chunk was found. If a format was seen, leftover bytes too
    // short for a chunk header mean the file was cut; if no fmt chunk was seen, the format message
    // takes precedence.
    if (offset < wav.size() || !haveFormat) {
        return refuse(haveFormat ? truncated
                                 : QStringLiteral("The recording has no format description."));
    }
    // The file is complete and has a format, but it has no data chunk.
    return refuse(QStringLiteral("The recording has no audio data."));
}
