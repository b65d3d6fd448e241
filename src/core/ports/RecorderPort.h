#pragma once

#include <optional>

#include "core/Recording.h"
#include "service/Error.h"

// The microphone recorder as the controller uses it.
class RecorderPort {
public:
    virtual ~RecorderPort() = default;
    /// Starts recording into a new file; the error when the microphone would not start.
    virtual std::optional<Error> start() = 0;
    /// Stops and hands over the finished recording; none when nothing was recording.
    virtual std::optional<Recording> stop() = 0;
    /// The current level, 0 to 1.
    virtual float level() const = 0;
};
