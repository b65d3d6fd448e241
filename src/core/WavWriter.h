#pragma once

#include <QFile>
#include <QString>
#include <optional>

#include "service/Error.h"

// Streams 16-bit mono PCM into a WAV file: a placeholder header first, the samples as they
// come, and the real sizes written into the header at the end. Nothing is held in memory;
// each chunk goes straight to the file, so a crash loses only the header's sizes.
class WavWriter {
public:
    /// A writer for files of the given sample rate.
    explicit WavWriter(int sampleRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    /// Creates (or truncates) the file and writes the placeholder header; the file error
    /// otherwise.
    std::optional<Error> open(const QString& path);
    /// Appends little-endian samples; false when the file did not take them.
    bool append(const char* pcm, qsizetype bytes);
    /// Writes the final header and closes the file; false on a write failure.
    bool finish();
    /// Closes and deletes the file, as when it never became a recording.
    void discard();

    /// True between open and finish or discard.
    bool isOpen() const { return m_file.isOpen(); }
    /// Sample bytes written so far.
    qint64 dataBytes() const { return m_dataBytes; }
    /// Seconds of audio written so far.
    double duration() const;

    /// The 44-byte header of a file holding dataBytes bytes of samples.
    static QByteArray header(int sampleRate, quint32 dataBytes);

private:
    int m_sampleRate;
    QFile m_file;
    qint64 m_dataBytes = 0;
};
