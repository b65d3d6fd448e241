#pragma once

// The staggered entrance and exit of a page's elements: when each element starts moving and
// how it looks before it has arrived or after it has left.
namespace Stagger {

/// The entrance curve's length, the exit's, and how long after it appears a root still lets
/// new elements enter with an animation.
inline constexpr int arriveMs = 550;
inline constexpr int leaveMs = 120;
inline constexpr int arrivingWindowMs = 800;

/// Delay before an element at overall place g enters: later places wait longer, up to place 7.
int entranceDelayMs(double place);
/// Delay before an element at place g starts leaving, up to place 5.
int exitDelayMs(double place);

struct Look {
    double opacity = 1;
    double scale = 1;
    /// Points downwards; negative moves up.
    double offsetY = 0;
};

/// How an element looks: shown once arrived and while its page is not leaving; hidden
/// top-level elements sit below (not yet arrived) or above (leaving) their place, nested ones
/// shrink; with reduced motion they only fade.
Look look(bool arrived, bool leaving, int depth, bool reduceMotion);

}  // namespace Stagger
