#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Microphone capture. Samples arrive on the main thread as 16-bit little-endian PCM in the
// format asked for.
class AudioInput {
public:
    enum class Authorization { NotDetermined, Denied, Restricted, Authorized };
    using SampleHandler = std::function<void(const QByteArray& pcm)>;
    virtual ~AudioInput() = default;

    /// Whether the program may record.
    virtual Authorization authorization() const = 0;
    /// Asks for access; the answer arrives later on the main thread.
    virtual void requestAccess(std::function<void(bool granted)> done) = 0;
    /// True when a default capture device exists.
    virtual bool hasDefaultDevice() const = 0;
    /// Starts capturing mono 16-bit samples at the given rate; false with a reason on failure.
    virtual bool start(int sampleRate, SampleHandler handler, QString* error) = 0;
    /// Stops capturing; samples already captured are delivered before it returns.
    virtual void stop() = 0;
    /// True between a successful start and stop.
    virtual bool isRunning() const = 0;
};
