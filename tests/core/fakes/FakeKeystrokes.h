/*
 * Stands in for the keystroke catcher: install and start are only logged, and stop hands back
 * whatever the test put in buffer.
 */
#pragma once

#include <QStringList>

#include "core/ports/KeystrokePort.h"

// A keystroke catcher whose buffer the test sets.
class FakeKeystrokes : public KeystrokePort {
public:
    explicit FakeKeystrokes(QStringList& log) : m_log(log) {}
    void install() override {
        m_log << QStringLiteral("keystrokes.install");
        installed = true;
    }
    bool isInstalled() const override { return installed; }
    void start() override { m_log << QStringLiteral("keystrokes.start"); }
    QString stop() override {
        m_log << QStringLiteral("keystrokes.stop");
        // The buffer is emptied as it is returned, so a second stop yields an empty string.
        return std::exchange(buffer, QString());
    }

    bool installed = false;
    QString buffer;

private:
    QStringList& m_log;
};
