#pragma once

#include <QString>

// Short interface sounds.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    /// Plays the named sound ("Tink", "Pop") at a volume from 0 to 1.
    virtual void play(const QString& name, double volume) = 0;
};
