#pragma once

#include "platform/QtClock.h"

// The production clock, counting the one-shot timers that have fired, so that a test can wait
// for a delayed step (a clipboard restore) to have run instead of sleeping.
class ObservedClock : public QtClock {
public:
    std::unique_ptr<Timer> singleShot(double seconds, QObject* context,
                                      std::function<void()> fn) override {
        return QtClock::singleShot(seconds, context, [this, fn = std::move(fn)] {
            fn();
            ++fired;
        });
    }

    int fired = 0;
};
