/*
 * Exposes the stagger timings and spring-derived animation lengths to QML. It keeps each Motion
 * instance's reduceMotion in step with the desktop's setting. The setting lives in a file-scope
 * flag that each new instance reads, while a shared signal object carries later changes to
 * instances that already exist.
 */
#include "Motion.h"

#include <cmath>

#include "Spring.h"
#include "Stagger.h"

namespace {

bool desktopReduceMotion = false;

// Tells every instance about a change of the desktop's setting.
class DesktopSetting : public QObject {
    Q_OBJECT
signals:
    void changed(bool reduce);
};

DesktopSetting& desktopSetting() {
    // Created on first use and shared by all instances, so one emit reaches them all.
    static DesktopSetting setting;
    return setting;
}

}  // namespace

Motion::Motion(QObject* parent) : QObject(parent), m_reduceMotion(desktopReduceMotion) {
    // A view may still write reduceMotion on one instance; the next desktop change overrides it.
    connect(&desktopSetting(), &DesktopSetting::changed, this, &Motion::setReduceMotion);
}

void Motion::setDesktopReduceMotion(bool reduce) {
    desktopReduceMotion = reduce;
    emit desktopSetting().changed(reduce);
}

void Motion::setReduceMotion(bool reduce) {
    if (m_reduceMotion == reduce) {
        return;
    }
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

int Motion::arriveMs() const {
    return Stagger::arriveMs;
}

int Motion::leaveMs() const {
    return Stagger::leaveMs;
}

int Motion::arrivingWindowMs() const {
    return Stagger::arrivingWindowMs;
}

int Motion::entranceDelay(double place) const {
    return Stagger::entranceDelayMs(place);
}

int Motion::exitDelay(double place) const {
    return Stagger::exitDelayMs(place);
}

QVariantMap Motion::look(bool arrived, bool leaving, int depth, bool reduce) const {
    const Stagger::Look look = Stagger::look(arrived, leaving, depth, reduce);
    return {{QStringLiteral("opacity"), look.opacity},
            {QStringLiteral("scale"), look.scale},
            {QStringLiteral("offsetY"), look.offsetY}};
}

int Motion::springDuration(double response, double dampingFraction) const {
    // Converts the settling time from seconds to whole milliseconds. Spring(0.5, 1) has omega
    // 2π/0.5 ≈ 12.57 and settles in 9.24/12.57 ≈ 0.735 s, which gives 735.
    return static_cast<int>(std::lround(Spring(response, dampingFraction).settlingTime() * 1000));
}

QVariantList Motion::springCurve(double response, double dampingFraction) const {
    QVariantList curve;
    for (double value : Spring(response, dampingFraction).bezierCurve()) {
        curve << value;
    }
    return curve;
}

#include "Motion.moc"
