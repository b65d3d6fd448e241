#pragma once

#include <QList>
#include <QPair>

#include "platform/SoundPlayer.h"

// Records the sounds played, with their volumes.
class SimSoundPlayer : public SoundPlayer {
public:
    void play(const QString& name, double volume) override { played.append({name, volume}); }
    /// Names only, in order.
    QStringList names() const;

    QList<QPair<QString, double>> played;
};
