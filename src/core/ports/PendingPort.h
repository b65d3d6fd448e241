#pragma once

#include <optional>

#include "core/Recording.h"
#include "service/Error.h"

// What becomes of a finished recording: transcription, rewriting, insertion and the
// saved-recordings retry.
class PendingPort {
public:
    virtual ~PendingPort() = default;
    /// Runs the dictation pipeline on a recording with the keys typed meanwhile.
    virtual void process(const Recording& recording, bool promptMode, const QString& typed) = 0;
    /// Transcribes saved recordings now.
    virtual void retryPending(bool manual) = 0;
    /// Starts the periodic retry of saved recordings.
    virtual void watchForPendingRetries() = 0;
};
