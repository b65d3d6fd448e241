#pragma once

#include <QAnimationDriver>
#include <QVariantAnimation>

// Drives QML animations on a clock the test moves, so pictures do not depend on real time.
class ManualAnimationDriver : public QAnimationDriver {
public:
    /// keepTicking: Qt stops the driver when nothing runs, or only pauses, and then catches up
    /// on the wall clock; an endless animation keeps it running so that only the test moves
    /// time.
    explicit ManualAnimationDriver(bool keepTicking = false) : m_keepTicking(keepTicking) {
        m_ticker.setStartValue(0.0);
        m_ticker.setEndValue(1.0);
        m_ticker.setDuration(1000);
        m_ticker.setLoopCount(-1);
    }
    void install() {
        QAnimationDriver::install();
        if (m_keepTicking) {
            m_ticker.start();
        }
    }

    void advanceBy(qint64 ms) {
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    bool m_keepTicking;
    qint64 m_elapsed = 0;
    QVariantAnimation m_ticker;
};
