#pragma once

#include <QString>

// The pill at the caret.
class OverlayPort {
public:
    virtual ~OverlayPort() = default;
    /// Shows the recording pill.
    virtual void show(bool promptMode) = 0;
    /// Hides the pill after the given seconds.
    virtual void hide(double after) = 0;
    /// Shows a message for 2.5 seconds.
    virtual void showMessage(const QString& text) = 0;
    /// Shows a message for 2.5 seconds in place of the recording pill, which then returns.
    virtual void showNotice(const QString& text) = 0;
    /// Switches the recording pill between dictation and prompt mode.
    virtual void setPromptMode(bool promptMode) = 0;
    /// Feeds one level reading to the bars.
    virtual void pushLevel(float level) = 0;
    /// Shows a progress text ("Transcribing…").
    virtual void setWorking(const QString& text) = 0;
};
