#pragma once

#include <optional>

#include "platform/RunningApplication.h"

class Workspace;

// Where a text is meant to go: the window that had the focus when the user asked for it. A
// text arriving later is pasted only if that window still has the focus; a switch in between
// (to a terminal, where a newline runs a command) must not receive it.
struct InsertionTarget {
    std::optional<RunningApplication> application;
    /// The focused window where the desktop names it.
    std::optional<quint64> window;

    /// The target in front now.
    static InsertionTarget current(const Workspace& workspace);
    /// True when the focus is still where it was: the same window where both name one, else
    /// the same application.
    bool isStillFocused(const InsertionTarget& now) const;
};
