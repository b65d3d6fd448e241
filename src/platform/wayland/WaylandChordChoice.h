#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "platform/KeySynthesizer.h"

// The keys of a paste or copy chord fit for an application, chosen by its Wayland app id.
struct WaylandChord {
    bool shift = false;
    /// The key besides Control (and Shift): an xkb key symbol.
    unsigned key = 0;
};

// Ctrl+V and Ctrl+C in general; Ctrl+Shift+V and Ctrl+Shift+C in terminal emulators, where
// Ctrl+C would interrupt the running program.
class WaylandChordChoice {
public:
    static WaylandChord choose(KeySynthesizer::Chord chord, const QString& appId);
    /// The chord's key symbols in the order they go down (true) and up (false).
    static std::vector<std::pair<unsigned, bool>> strokes(KeySynthesizer::Chord chord,
                                                          const QString& appId);
};
