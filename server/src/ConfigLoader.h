#pragma once

#include <QString>
#include <QStringList>

#include "ServerConfig.h"

// Builds the configuration: defaults, then the configuration file, then the command line.
class ConfigLoader {
public:
    enum class Outcome { run, help, invalid };

    /// Reads the file named by "--config" (or the default file when it exists) and the
    /// options of arguments (the program name first). On help, message holds the help text;
    /// when invalid, a sentence that says what is wrong.
    static Outcome load(const QStringList& arguments, ServerConfig& config, QString& message);
    /// The default configuration file: $XDG_CONFIG_HOME/Voxlin/voxlin-server.conf.
    static QString defaultConfigFile();
};
