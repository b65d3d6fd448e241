#pragma once

// Posts synthetic key chords into the focused application, marked as our own.
class KeySynthesizer {
public:
    enum class Chord { Paste, Copy };
    virtual ~KeySynthesizer() = default;

    /// Posts the paste or copy chord fit for the focused window; false when it could not.
    virtual bool postChord(Chord chord) = 0;
};
