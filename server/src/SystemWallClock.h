/*
 * Gives the real time from the system clock as epoch milliseconds.
 */
#pragma once

#include <QDateTime>

#include "WallClock.h"

// The machine's clock.
class SystemWallClock : public WallClock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
