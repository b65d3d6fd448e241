#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// The views' timing, as the QML singleton "Motion": stagger delays and looks, springs carried
// to fixed-length animations, and whether the user asked for reduced motion. The application
// sets the desktop's choice once with setDesktopReduceMotion(); every engine's instance follows.
class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(int arriveMs READ arriveMs CONSTANT)
    Q_PROPERTY(int leaveMs READ leaveMs CONSTANT)
    Q_PROPERTY(int arrivingWindowMs READ arrivingWindowMs CONSTANT)

public:
    explicit Motion(QObject* parent = nullptr);

    /// The desktop's setting for every instance, present and future.
    static void setDesktopReduceMotion(bool reduce);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    int arriveMs() const;
    int leaveMs() const;
    int arrivingWindowMs() const;

    Q_INVOKABLE int entranceDelay(double place) const;
    Q_INVOKABLE int exitDelay(double place) const;
    /// {opacity, scale, offsetY} of a staggered element; reduce is passed so that bindings
    /// follow changes of reduceMotion.
    Q_INVOKABLE QVariantMap look(bool arrived, bool leaving, int depth, bool reduce) const;
    /// Milliseconds a spring takes to settle.
    Q_INVOKABLE int springDuration(double response, double dampingFraction) const;
    /// The spring as an easing.bezierCurve for an animation of springDuration().
    Q_INVOKABLE QVariantList springCurve(double response, double dampingFraction) const;

signals:
    void reduceMotionChanged();

private:
    bool m_reduceMotion;
};
