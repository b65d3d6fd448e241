#pragma once

#include <QString>

#include "ServerConfig.h"
#include "api/Engines.h"

// Builds the engines the configuration names, with the API keys read from their files.
class EngineSetup {
public:
    /// False and a message for the operator when an engine cannot be made or a key file
    /// cannot be read (or may be read by other users).
    static bool create(const ServerConfig& config, Engines& engines, QString& message);
};
