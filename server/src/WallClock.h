#pragma once

#include <QtGlobal>

// Wall time for expiry and token times; tests pass one they can move.
class WallClock {
public:
    virtual ~WallClock() = default;
    /// Milliseconds since 1970 (UTC).
    virtual qint64 nowMs() const = 0;
    /// Whole seconds since 1970.
    qint64 nowSeconds() const { return nowMs() / 1000; }
};
