#pragma once

#include "platform/AudioInput.h"

// Scripted microphone: the test feeds samples while it runs.
class SimAudioInput : public AudioInput {
public:
    Authorization authorization() const override { return authorizationState; }
    void requestAccess(std::function<void(bool granted)> done) override;
    bool hasDefaultDevice() const override { return hasDevice; }
    bool start(int sampleRate, SampleHandler handler, QString* error) override;
    void stop() override;
    bool isRunning() const override { return static_cast<bool>(m_handler); }

    /// Delivers 16-bit samples to the running capture; ignored when stopped.
    void feed(const QByteArray& pcm);
    /// Delivers a constant-amplitude square wave (0 to 1 of full scale) of the given length.
    void feedTone(double amplitude, double seconds);
    /// The samples feedTone would deliver.
    QByteArray tone(double amplitude, double seconds) const;

    Authorization authorizationState = Authorization::Authorized;
    /// The answer requestAccess gives (and then keeps in authorizationState).
    bool grantOnRequest = true;
    bool hasDevice = true;
    bool refuseStart = false;
    /// Samples captured but not handed over yet; stop delivers them before it returns.
    QByteArray undelivered;
    int requestCount = 0;
    int sampleRate = 0;

private:
    SampleHandler m_handler;
};
