#pragma once

#include <QString>

// Where the program keeps its files.
class Paths {
public:
    virtual ~Paths() = default;
    /// Per-user configuration ($XDG_CONFIG_HOME).
    virtual QString configHome() const = 0;
    /// Per-user data ($XDG_DATA_HOME): what another desktop calls Application Support.
    virtual QString dataHome() const = 0;
    /// Per-user state that outlives a session but is no document ($XDG_STATE_HOME).
    virtual QString stateHome() const = 0;
    /// Short-lived files ($XDG_RUNTIME_DIR or the system temporary directory).
    virtual QString temporaryDirectory() const = 0;
};
