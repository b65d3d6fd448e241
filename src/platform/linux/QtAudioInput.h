#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/AudioInput.h"

class Clock;
class QAudioSource;
class QIODevice;

// Microphone capture through Qt Multimedia, which speaks to PulseAudio (or PipeWire's Pulse
// interface). Samples are read on the main thread as the sound server delivers them.
class QtAudioInput : public QObject, public AudioInput {
    Q_OBJECT
public:
    explicit QtAudioInput(Clock& clock, QObject* parent = nullptr);
    ~QtAudioInput() override;

    /// Always authorised: a plain Linux desktop has no microphone permission.
    Authorization authorization() const override { return Authorization::Authorized; }
    /// Answers true on the next turn of the main loop.
    void requestAccess(std::function<void(bool granted)> done) override;
    /// True when the sound server reports a default source.
    bool hasDefaultDevice() const override;
    /// Opens the chosen source (or the default one) at the given rate, mono, 16-bit.
    bool start(int sampleRate, SampleHandler handler, QString* error) override;
    /// Hands over what the server already delivered, then closes the stream.
    void stop() override;
    bool isRunning() const override { return m_source != nullptr; }

    /// Records from the source with this id from the next start on; empty or unknown ids
    /// fall back to the default source.
    void setPreferredDevice(const QByteArray& id) { m_preferredId = id; }
    /// The id of the source the running capture uses; empty when idle.
    QByteArray activeDevice() const { return m_activeId; }

private:
    void readAvailable();

    Clock& m_clock;
    QByteArray m_preferredId;
    QByteArray m_activeId;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_stream = nullptr;
    SampleHandler m_handler;
    // An odd byte left over from a read, joined to the next one so samples stay whole.
    QByteArray m_partial;
};
