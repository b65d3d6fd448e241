#pragma once

#include <QList>

// A damped spring given as response (seconds per undamped oscillation) and damping fraction
// (1 = critically damped), carried to a fixed-length animation: how long it takes to settle
// and an easing curve that follows it.
class Spring {
public:
    Spring(double response, double dampingFraction);

    /// Progress from 0 towards 1 at t seconds after release from rest.
    double valueAt(double t) const;
    /// Seconds until the motion stays within a thousandth of the target.
    double settlingTime() const;
    /// The motion over settlingTime() as a cubic spline through (0,0) .. (1,1), in the form of a
    /// QML easing.bezierCurve: control 1, control 2 and end point of each segment.
    QList<double> bezierCurve() const;

private:
    double slopeAt(double t) const;

    double m_omega;
    double m_zeta;
};
