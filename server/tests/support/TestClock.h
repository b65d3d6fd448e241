#pragma once

#include <QAtomicInteger>
#include <QDateTime>

#include "WallClock.h"

// The machine's time plus an offset the test moves forward.
class TestClock : public WallClock {
public:
    qint64 nowMs() const override {
        return QDateTime::currentMSecsSinceEpoch() + m_offsetMs.loadRelaxed();
    }
    void advance(qint64 seconds) { m_offsetMs.fetchAndAddRelaxed(seconds * 1000); }

private:
    QAtomicInteger<qint64> m_offsetMs{0};
};
