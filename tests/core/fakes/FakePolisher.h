/*
 * Stands in for the text polisher: each call is logged, and the public fields let a test set
 * whether a job is running, which mode it is in and whether start succeeds.
 */
#pragma once

#include <QStringList>

#include "core/ports/PolisherPort.h"

// A polisher whose job state the test sets.
class FakePolisher : public PolisherPort {
public:
    explicit FakePolisher(QStringList& log) : m_log(log) {}
    bool isRunning() const override { return running; }
    bool promptMode() const override { return mode; }
    void setPromptMode(bool on) override {
        m_log << QStringLiteral("polisher.promptMode %1").arg(on);
        mode = on;
    }
    void cancelRequest() override { m_log << QStringLiteral("polisher.cancelRequest"); }
    bool start(bool promptMode) override {
        m_log << QStringLiteral("polisher.start %1").arg(promptMode);
        // The start is logged before the isAllowed check, so a refused start still shows in the
        // log.
        if (!isAllowed()) {
            return false;
        }
        running = answer;
        mode = promptMode;
        return answer;
    }
    void cancel() override {
        m_log << QStringLiteral("polisher.cancel");
        running = false;
    }

    bool running = false;
    bool mode = false;
    bool answer = true;

private:
    QStringList& m_log;
};
