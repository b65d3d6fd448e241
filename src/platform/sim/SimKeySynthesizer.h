#pragma once

#include <QList>
#include <functional>

#include "platform/KeySynthesizer.h"

// Records every chord posted; SimDesktop plays the focused application's reaction.
class SimKeySynthesizer : public KeySynthesizer {
public:
    bool postChord(Chord chord) override;

    /// Every chord posted, in order.
    QList<Chord> posted;
    /// Test knob: refuse to post.
    bool refuse = false;
    /// What the desktop does with a posted chord.
    std::function<void(Chord)> onPosted;
};
