/*
 * Geometry helpers for placing a floating surface on one output. outputFor picks an output index
 * for a window rectangle, keepOn clamps the window inside a chosen output, and standIn gives a
 * fallback point near that output's bottom centre.
 */
#include "LayerPlacement.h"

#include <algorithm>

namespace {

// A panel along the bottom edge is rarely taller.
constexpr int bottomClearance = 48;

// Overlap in pixels as a 64-bit count, so width times height of large rectangles cannot overflow
// int; disjoint rectangles give 0.
qint64 overlapArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

}  // namespace

qsizetype LayerPlacement::outputFor(const QList<QRect>& outputs, const QRect& window) {
    const QPoint centre = window.center();
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        if (outputs[i].contains(centre)) {
            return i;
        }
    }
    // No output holds the centre: start from the first, which stays the answer when nothing
    // overlaps at all.
    qsizetype best = outputs.isEmpty() ? -1 : 0;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const qint64 area = overlapArea(outputs[i], window);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

QRect LayerPlacement::keepOn(const QRect& output, const QRect& window) {
    QRect placed = window;
    // min pulls the right edge in, then max wins, so the left edge stays on the output when the
    // window is wider; e.g. output 0..1919, width 300, left 1800 gives 1920 - 300 = 1620.
    placed.moveLeft(
        std::max(output.left(), std::min(window.left(), output.right() + 1 - window.width())));
    placed.moveTop(
        std::max(output.top(), std::min(window.top(), output.bottom() + 1 - window.height())));
    return placed;
}

QPoint LayerPlacement::standIn(const QRect& output) {
    // x counts from the output's own left, so outputs beside the first work; e.g. an output at x
    // 1920, width 1280 gives x 2560.
    return {output.x() + output.width() / 2, output.y() + output.height() - bottomClearance};
}
