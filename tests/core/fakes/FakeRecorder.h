/*
 * Stands in for the audio recorder: start returns failWith when it is set and otherwise marks the
 * fake running; stop hands out the scripted recording once.
 */
#pragma once

#include <QStringList>

#include "core/ports/RecorderPort.h"

// A recorder that hands out scripted recordings and logs its calls.
class FakeRecorder : public RecorderPort {
public:
    explicit FakeRecorder(QStringList& log) : m_log(log) {}
    std::optional<Error> start() override {
        m_log << QStringLiteral("recorder.start");
        if (failWith) {
            return failWith;
        }
        running = true;
        return std::nullopt;
    }
    std::optional<Recording> stop() override {
        m_log << QStringLiteral("recorder.stop");
        // A stop without a successful start, or a second stop, returns nothing.
        if (!running) {
            return std::nullopt;
        }
        running = false;
        return next;
    }
    float level() const override { return currentLevel; }

    std::optional<Error> failWith;
    Recording next{QStringLiteral("/nonexistent/voxlin-test.wav"), 2.0, 0.5, -6};
    float currentLevel = 0.25f;
    bool running = false;

private:
    QStringList& m_log;
};
