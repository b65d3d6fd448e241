#include "Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// WORKAROUND: Qt 6.4 writes past its buffers when it copies a spline easing of 16 segments
// (seen with valgrind in every Behavior); 8 segments stay within it and within 1 % of the
// spring.
constexpr int segments = 8;
constexpr double tolerance = 0.001;
}  // namespace

Spring::Spring(double response, double dampingFraction)
    : m_omega(2 * std::numbers::pi / std::max(response, 0.001)),
      m_zeta(std::max(dampingFraction, 0.0)) {}

double Spring::valueAt(double t) const {
    if (m_zeta >= 1) {
        // Treated as critically damped: overdamped springs only settle slower.
        return 1 - (1 + m_omega * t) * std::exp(-m_omega * t);
    }
    const double decay = m_zeta * m_omega;
    const double damped = m_omega * std::sqrt(1 - m_zeta * m_zeta);
    return 1 -
           std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

double Spring::slopeAt(double t) const {
    if (m_zeta >= 1) {
        return m_omega * m_omega * t * std::exp(-m_omega * t);
    }
    const double decay = m_zeta * m_omega;
    const double damped = m_omega * std::sqrt(1 - m_zeta * m_zeta);
    return std::exp(-decay * t) * (m_omega * m_omega / damped) * std::sin(damped * t);
}

double Spring::settlingTime() const {
    if (m_zeta >= 1) {
        // (1 + wt) e^(-wt) falls below the tolerance by about 9.2 / w.
        return 9.24 / m_omega;
    }
    // The envelope of the oscillation is e^(-decay t) / sqrt(1 - zeta^2).
    const double envelope = 1 / std::sqrt(1 - m_zeta * m_zeta);
    return std::log(envelope / tolerance) / (m_zeta * std::max(m_omega, 1e-9));
}

QList<double> Spring::bezierCurve() const {
    const double total = settlingTime();
    const double step = total / segments;
    QList<double> points;
    points.reserve(segments * 6);
    for (int i = 0; i < segments; ++i) {
        const double t0 = i * step;
        const double t1 = t0 + step;
        const double y0 = valueAt(t0);
        const double y1 = i + 1 == segments ? 1.0 : valueAt(t1);
        // Hermite segment through both ends with the spring's slope, written as a Bezier.
        const double d0 = slopeAt(t0) * step / 3;
        const double d1 = slopeAt(t1) * step / 3;
        points << (t0 + step / 3) / total << y0 + d0 << (t1 - step / 3) / total << y1 - d1
               << t1 / total << y1;
    }
    points[points.size() - 2] = 1.0;
    return points;
}
