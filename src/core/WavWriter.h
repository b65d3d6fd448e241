#pragma once

#include <QFile>
#include <QString>
#include <optional>

#include "service/Error.h"

// Streams 16-bit mono PCM into a private WAV file: the header first, the samples as they come,
// and the header's sizes brought up to date after every second of audio and at the end.
// Nothing is held in memory; each chunk goes straight to the file, so after a crash the file
// is a valid recording of all but its last second, and repair() recovers that too.
class WavWriter {
public:
    /// A writer for files of the given sample rate.
    explicit WavWriter(int sampleRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    /// Creates (or truncates) the file, readable by the user alone, and writes the header;
    /// the file error otherwise.
    std::optional<Error> open(const QString& path);
    /// Appends little-endian samples; false when the file did not take them all (a full
    /// disk), after which the file keeps what it took and appends nothing more.
    bool append(const char* pcm, qsizetype bytes);
    /// Writes the final header and closes the file; false on a write failure.
    bool finish();
    /// Closes and deletes the file, as when it never became a recording.
    void discard();

    /// True between open and finish or discard.
    bool isOpen() const { return m_file.isOpen(); }
    /// Why the last write failed; empty while every write succeeded.
    QString failure() const { return m_failure; }
    /// Sample bytes written so far.
    qint64 dataBytes() const { return m_dataBytes; }
    /// Seconds of audio written so far.
    double duration() const;

    /// The 44-byte header of a file holding dataBytes bytes of samples.
    static QByteArray header(int sampleRate, quint32 dataBytes);
    /// Sets the header's sizes of a file this class wrote (the process may have died before
    /// it could) from the file's length; the seconds of audio it holds, or none when it holds
    /// no audio or is not such a file.
    static std::optional<double> repair(const QString& path, int sampleRate);

private:
    bool writeSizes();

    int m_sampleRate;
    QFile m_file;
    qint64 m_dataBytes = 0;
    qint64 m_sizedBytes = 0;  // the sample bytes the header on disk counts
    QString m_failure;
};
