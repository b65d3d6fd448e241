#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "service/Error.h"

// The rewriting of selected text while Ctrl is held.
class PolisherPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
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

    /// Asked before a polish goes to the service: whether it may (signed in, allowance left).
    std::function<bool()> isAllowed = [] {
        return true;
    };

signals:
    /// A sound to play, if the user wants sounds.
    void soundWanted(const QString& name);
    void polished(const QString& text);
    void failed(const Error& error);
    /// The job ended, however it ended.
    void finished();
};
