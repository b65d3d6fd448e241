/*
 * Stands in for the on-screen pill by writing each call and its argument into the log the test
 * shares, so a test can compare the exact order of what the user would see. Level pushes come many
 * times a second, so they are not logged; they only bump a counter and keep the last value.
 */
#pragma once

#include <QStringList>

#include "core/ports/OverlayPort.h"

// Logs what the pill would show; level pushes are only counted.
class FakeOverlay : public OverlayPort {
public:
    explicit FakeOverlay(QStringList& log) : m_log(log) {}
    void show(bool promptMode) override {
        m_log << QStringLiteral("overlay.show %1").arg(promptMode ? "prompt" : "plain");
    }
    void hide(double after) override { m_log << QStringLiteral("overlay.hide %1").arg(after); }
    void showMessage(const QString& text) override {
        m_log << QStringLiteral("overlay.message %1").arg(text);
    }
    void showNotice(const QString& text) override {
        m_log << QStringLiteral("overlay.notice %1").arg(text);
    }
    void setPromptMode(bool promptMode) override {
        // The bool is logged as 1 or 0, which is the form the tests compare against.
        m_log << QStringLiteral("overlay.promptMode %1").arg(promptMode);
    }
    void pushLevel(float level) override {
        ++levels;
        lastLevel = level;
    }
    void setWorking(const QString& text) override {
        m_log << QStringLiteral("overlay.working %1").arg(text);
    }

    int levels = 0;
    float lastLevel = 0;

private:
    QStringList& m_log;
};
