/*
 * Reduces the recorded (name, volume) pairs to their names, keeping the order they were played in.
 */
#include "SimSoundPlayer.h"

#include <QStringList>

QStringList SimSoundPlayer::names() const {
    QStringList result;
    for (const auto& entry : played) {
        result.append(entry.first);
    }
    return result;
}
