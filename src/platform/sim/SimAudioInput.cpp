/*
 * Simulates microphone capture. The test sets the authorization, the device and the start outcome,
 * then pushes 16-bit little-endian samples through feed or feedTone to the handler given to start.
 */
#include "SimAudioInput.h"

#include <QtEndian>
#include <cmath>
#include <utility>

void SimAudioInput::requestAccess(std::function<void(bool granted)> done) {
    ++requestCount;
    // Only the first request decides, from grantOnRequest; later requests repeat that answer, and
    // done runs before this returns.
    if (authorizationState == Authorization::NotDetermined) {
        authorizationState = grantOnRequest ? Authorization::Authorized : Authorization::Denied;
    }
    done(authorizationState == Authorization::Authorized);
}

bool SimAudioInput::start(int rate, SampleHandler handler, QString* error) {
    if (refuseStart || !hasDevice) {
        if (error) {
            *error = QStringLiteral("no capture device");
        }
        return false;
    }
    sampleRate = rate;
    m_handler = std::move(handler);
    return true;
}

void SimAudioInput::stop() {
    // Samples the test left in undelivered reach the handler once before it is dropped, and the
    // buffer is emptied.
    if (m_handler && !undelivered.isEmpty()) {
        m_handler(std::exchange(undelivered, QByteArray()));
    }
    m_handler = nullptr;
}

void SimAudioInput::feed(const QByteArray& pcm) {
    // Samples fed while no handler is set are discarded.
    if (m_handler) {
        m_handler(pcm);
    }
}

void SimAudioInput::feedTone(double amplitude, double seconds) {
    feed(tone(amplitude, seconds));
}

QByteArray SimAudioInput::tone(double amplitude, double seconds) const {
    const int rate = sampleRate > 0 ? sampleRate : 16000;
    const auto count = static_cast<qsizetype>(std::lround(seconds * rate));
    const auto peak = static_cast<qint16>(std::lround(std::clamp(amplitude, 0.0, 1.0) * 32767));
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        // A square wave at half the sample rate, whose samples alternate between +peak and -peak.
        // For 0.5 s at 16000 Hz and amplitude 0.5, that is 8000 samples of ±16384 in 16000 bytes.
        const qint16 sample = (i % 2 == 0) ? peak : static_cast<qint16>(-peak);
        qToLittleEndian(sample, pcm.data() + i * 2);
    }
    return pcm;
}
