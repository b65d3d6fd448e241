/*
 * Records microphone PCM into a uniquely named WAV file in an owner-only folder, feeding a level
 * meter with each chunk. start opens the writer, then starts capture; the capture hands chunks to
 * take through a guarded pointer. take writes them up to the length limit and meters them. level
 * reads the meter and raises the peak and loudest values. stop ends capture, finishes the file and
 * hands over its path with the duration and both levels. recoverOrphans mends leftover files or
 * deletes them.
 */
#include "AudioRecorder.h"

#include <QDir>
#include <QPointer>
#include <QUuid>
#include <algorithm>

#include "RecordingLimit.h"
#include "platform/AudioInput.h"
#include "platform/Log.h"
#include "platform/Paths.h"

AudioRecorder::AudioRecorder(AudioInput& audio, Paths& paths, QObject* parent)
    : QObject(parent), m_audio(audio), m_paths(paths) {}

// Capture is stopped only if a recording is still running. The file is not finished here.
AudioRecorder::~AudioRecorder() {
    if (m_recording) {
        m_audio.stop();
    }
}

QString AudioRecorder::folder(const Paths& paths) {
    return QDir(paths.stateHome()).filePath(QStringLiteral("Voxlin/Recordings"));
}

QStringList AudioRecorder::recoverOrphans(const Paths& paths) {
    QDir dir(folder(paths));
    QStringList recovered;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.wav")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& file : files) {
        // A file that cannot be repaired is deleted rather than returned.
        if (WavWriter::repair(file.filePath(), sampleRate)) {
            recovered.append(file.filePath());
        } else {
            QFile::remove(file.filePath());
        }
    }
    return recovered;
}

std::optional<Error> AudioRecorder::start() {
    const QString dir = folder(m_paths);
    // Recordings are the user's words: the folders are theirs alone.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (QDir().mkpath(dir)) {
        // The parent folder is restricted too, but only when mkpath succeeded.
        QFile::setPermissions(QFileInfo(dir).path(), owner);
        QFile::setPermissions(dir, owner);
    }
    const QString path = QDir(dir).filePath(QStringLiteral("voxlin-") +
                                            QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                            QStringLiteral(".wav"));
    if (auto error = m_writer.open(path)) {
        return error;
    }
    QPointer<AudioRecorder> self(this);
    QString reason;
    // Capture starts only after the file is open, so the first samples already have somewhere to
    // go.
    const bool started = m_audio.start(
        sampleRate,
        [self](const QByteArray& pcm) {
            if (self) {
                self->take(pcm);
            }
        },
        &reason);
    if (!started) {
        qCWarning(logGeneral) << "microphone refused to start:" << reason;
        // Nobody learns this file's name, so it would be left behind.
        m_writer.discard();
        return Error::voxlin(1, QStringLiteral("Could not start the microphone"));
    }
    // State is set only on success; a refused start leaves the recorder idle.
    m_path = path;
    m_recording = true;
    m_meter.reset();
    m_peak = 0;
    m_loudest = LevelMeter::floorDecibels;
    return std::nullopt;
}

void AudioRecorder::take(const QByteArray& pcm) {
    if (!m_recording) {
        return;
    }
    // Nothing past the longest length the service takes: a late stop must not make the whole
    // recording one it refuses.
    const qint64 room = qint64(maxRecordingSeconds) * sampleRate * 2 - m_writer.dataBytes();
    const qsizetype bytes = static_cast<qsizetype>(std::clamp<qint64>(room, 0, pcm.size()));
    // writeFailed is emitted only on the first failed append, not once for every chunk after it.
    const bool failedBefore = !m_writer.failure().isEmpty();
    if (!m_writer.append(pcm.constData(), bytes) && !failedBefore) {
        qCWarning(logGeneral).noquote()
            << "the recording file stopped taking samples:" << m_writer.failure();
        emit writeFailed(m_writer.failure());
    }
    // The meter sees the whole chunk, including bytes cut by the length limit.
    m_meter.push(pcm.constData(), pcm.size());
}

// Although const, each reading updates the mutable peak and loudest values.
float AudioRecorder::level() const {
    if (!m_recording) {
        return 0;
    }
    const float decibels = m_meter.averagePowerDecibels();
    const float level = LevelMeter::level(decibels);
    m_peak = std::max(m_peak, level);
    m_loudest = std::max(m_loudest, decibels);
    return level;
}

std::optional<Recording> AudioRecorder::stop() {
    if (!m_recording) {
        return std::nullopt;
    }
    // Stopping the capture first hands over its last samples, so the file, the duration and
    // the final meter reading all cover the same audio.
    m_audio.stop();
    traceMark("capture stopped");
    m_recording = false;
    // The final meter reading raises the loudest value, but not the peak.
    m_loudest = std::max(m_loudest, m_meter.averagePowerDecibels());
    const double duration = m_writer.duration();
    // A file that fails to finish is still handed over with its path and duration.
    if (!m_writer.finish()) {
        qCWarning(logGeneral) << "could not finish the recording file";
    }
    traceMark("file finished");
    return Recording{std::exchange(m_path, QString()), duration, m_peak, m_loudest};
}
