/*
 * Builds the awaitable Sleep over this clock, handing on the token.
 */
#include "Clock.h"

Sleep Clock::sleep(double seconds, CancelToken token) {
    return Sleep(*this, seconds, std::move(token));
}
