#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "LevelMeter.h"
#include "Recording.h"
#include "WavWriter.h"
#include "service/Error.h"

class AudioInput;
class Paths;

// Records the microphone into a 16 kHz mono 16-bit WAV file, one recording at a time, and
// meters it so the pill can show levels and the pipeline can judge whether anything was said.
// Samples go to the file as they arrive, so memory stays flat however long the recording. The
// files live in a private folder that outlives a crash and a logout; one found there at start
// was cut short and is recovered. Main thread only.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int sampleRate = 16000;
    /// Samples in the metering window: 1/24 second, the pill's frame rate.
    static constexpr int meterWindow = (sampleRate + 12) / 24;

    AudioRecorder(AudioInput& audio, Paths& paths, QObject* parent = nullptr);
    ~AudioRecorder() override;

    /// Starts a new recording into a new file; the file error when it cannot be created, or
    /// "Could not start the microphone" (domain "Voxlin", code 1) when capture is refused.
    std::optional<Error> start();
    /// Stops and hands over the finished recording, whose file the caller then owns; none
    /// when idle.
    std::optional<Recording> stop();
    /// The level of the most recent 1/24 second, 0 to 1; 0 when idle. Each reading raises
    /// the recording's peak.
    float level() const;

    /// True between a successful start and stop.
    bool isRecording() const { return m_recording; }

    /// The folder of recordings in progress: "Voxlin/Recordings" in the user's state folder.
    static QString folder(const Paths& paths);
    /// The recordings left in the folder by a run that ended before their text was delivered,
    /// oldest first, their headers mended; files holding no audio are deleted. Call before
    /// the first start.
    static QStringList recoverOrphans(const Paths& paths);

signals:
    /// The file stopped taking samples (a full disk); what it took is kept. Once per
    /// recording; the recording goes on until stopped, appending nothing.
    void writeFailed(const QString& reason);

private:
    void take(const QByteArray& pcm);

    AudioInput& m_audio;
    Paths& m_paths;
    WavWriter m_writer{sampleRate};
    QString m_path;
    bool m_recording = false;
    // The meters are read from level(), which the controller sees as a plain query.
    mutable LevelMeter m_meter{meterWindow};
    mutable float m_peak = 0;
    mutable float m_loudest = LevelMeter::floorDecibels;
};
