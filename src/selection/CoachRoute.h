#pragma once

#include <QObject>

// The geometry of the coaching layer, which covers the settings window exactly: origin at its
// top-left corner, y downward. Nothing is drawn while x is 0.
struct CoachRoute {
    Q_GADGET
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double tileTop MEMBER tileTop)
    Q_PROPERTY(double landing MEMBER landing)
    Q_PROPERTY(double tip MEMBER tip)
public:
    /// The horizontal centre of the icon tile.
    double x = 0;
    /// The top edge of the icon tile.
    double tileTop = 0;
    /// The height where the ghost lands on the list of applications.
    double landing = 170;
    /// The height of the arrow's tip.
    double tip = 205;

    bool operator==(const CoachRoute&) const = default;
};
