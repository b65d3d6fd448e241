#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "platform/KeySynthesizer.h"

// Ctrl+V and Ctrl+C in general; Ctrl+Shift+V and Ctrl+Shift+C in terminal emulators, where
// Ctrl+C would interrupt the running program.
class WaylandChordChoice {
public:
    /// The chord for an application, by its Wayland app id: its xkb key symbols in the order
    /// they go down (true) and up (false).
    static std::vector<std::pair<unsigned, bool>> strokes(KeySynthesizer::Chord chord,
                                                          const QString& appId);
};
