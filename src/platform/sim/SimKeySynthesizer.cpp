/*
 * A refused chord is neither recorded nor handed to onPosted.
 */
#include "SimKeySynthesizer.h"

bool SimKeySynthesizer::postChord(Chord chord) {
    if (refuse) {
        return false;
    }
    posted.append(chord);
    if (onPosted) {
        onPosted(chord);
    }
    return true;
}
