#pragma once

#include <memory>

#include "EngineConfig.h"
#include "RewriteEngine.h"
#include "TranscriptionEngine.h"

// Builds the engines that a configuration names.
class EngineFactory {
public:
    /// The transcription engine of config; none, with error set for the operator, when the
    /// kind is unknown or what it needs is missing (a model that does not load, an address).
    static std::unique_ptr<TranscriptionEngine> transcription(const EngineConfig& config,
                                                              QString& error);
    /// The rewriting engine of config; none, with error set, as above.
    static std::unique_ptr<RewriteEngine> rewriting(const EngineConfig& config, QString& error);
};
