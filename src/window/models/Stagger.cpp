/*
 * Delays grow linearly with place and are capped. Looks follow from whether an element is shown,
 * its depth and reduced motion.
 */
#include "Stagger.h"

#include <algorithm>
#include <cmath>

namespace Stagger {

namespace {
int delayMs(double place, double cap, double step) {
    // The place is clamped to [0, cap] and multiplied by step seconds, in ms: entrance place 3
    // gives 135, and place 10 is capped at 7 for 315.
    return static_cast<int>(std::lround(std::clamp(place, 0.0, cap) * step * 1000));
}
}  // namespace

int entranceDelayMs(double place) {
    return delayMs(place, 7, 0.045);
}

int exitDelayMs(double place) {
    return delayMs(place, 5, 0.016);
}

Look look(bool arrived, bool leaving, int depth, bool reduceMotion) {
    const bool shown = arrived && !leaving;
    const bool settled = shown || reduceMotion;
    Look result;
    result.opacity = shown ? 1 : 0;
    result.scale = depth == 0 || settled ? 1 : 0.94;
    if (depth >= 1 || settled) {
        result.offsetY = 0;
    } else {
        result.offsetY = arrived ? -6 : 12;
    }
    return result;
}

}  // namespace Stagger
