#pragma once

#include "platform/RunningApplication.h"

// Helpers around accessibility access: the caret preparation, the guide and the watcher of
// dictation attempts made while access is missing.
class AccessPort {
public:
    virtual ~AccessPort() = default;
    /// Readies a newly activated application for caret lookup.
    virtual void prepareForCaret(const RunningApplication& application) = 0;
    /// Arms the guide that helps the user grant access.
    virtual void armGuide() = 0;
    /// Starts watching for blocked dictation attempts.
    virtual void startBlockedWatcher() = 0;
    /// Stops watching.
    virtual void stopBlockedWatcher() = 0;
    /// True while watching.
    virtual bool isBlockedWatcherRunning() const = 0;
};
