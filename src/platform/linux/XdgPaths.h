#pragma once

#include "platform/Paths.h"

// The XDG base directories of the user running the program.
class XdgPaths : public Paths {
public:
    QString configHome() const override;
    QString dataHome() const override;
    QString stateHome() const override;
    QString temporaryDirectory() const override;
};
