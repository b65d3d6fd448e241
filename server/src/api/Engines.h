#pragma once

#include <memory>

#include "RewriteEngine.h"
#include "TranscriptionEngine.h"

// The engines the service runs; either may be missing, and its endpoint then answers 503.
struct Engines {
    std::shared_ptr<TranscriptionEngine> transcription;
    std::shared_ptr<RewriteEngine> rewrite;
};
