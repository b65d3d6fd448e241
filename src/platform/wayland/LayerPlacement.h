#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where a floating layer-shell surface goes, in the compositor's y-down logical layout: a layer
// surface lies on one output, placed by its margins from that output's corner.
class LayerPlacement {
public:
    /// The output for a window: the one holding its centre, else the one it overlaps most,
    /// else the first; -1 when there is none.
    static qsizetype outputFor(const QList<QRect>& outputs, const QRect& window);
    /// The window moved to lie wholly on the output (its top-left edge first when too big).
    static QRect keepOn(const QRect& output, const QRect& window);
    /// Where the pill stands when no caret is known: above the bottom centre of the output,
    /// clear of a bottom panel.
    static QPoint standIn(const QRect& output);
};
