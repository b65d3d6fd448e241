#pragma once

#include <QString>
#include <functional>

#include "service/Error.h"

// The rewriting of selected text while Ctrl is held.
class PolisherPort {
public:
    virtual ~PolisherPort() = default;
    /// True while a polish job runs.
    virtual bool isRunning() const = 0;
    /// The mode of the running job.
    virtual bool promptMode() const = 0;
    virtual void setPromptMode(bool promptMode) = 0;
    /// Cancels the in-flight rewrite request, if any (the job then asks again).
    virtual void cancelRequest() = 0;
    /// Starts polishing the selection; false when nothing started.
    virtual bool start(bool promptMode) = 0;
    /// Abandons the job and leaves the text unchanged.
    virtual void cancel() = 0;

    std::function<void(const QString& sound)> playSound = [](const QString&) {
    };
    std::function<bool()> isAllowed = [] {
        return true;
    };
    std::function<void(const QString& text)> onPolished = [](const QString&) {
    };
    std::function<void(const Error& error)> onFailure = [](const Error&) {
    };
    /// The job ended, however it ended.
    std::function<void()> onFinished = [] {
    };
};
