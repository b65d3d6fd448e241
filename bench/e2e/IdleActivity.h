#pragma once

#include <QMap>
#include <QString>

#include "ProcessStats.h"

// What a process did over a measured period, per thread name: wake-ups (voluntary and
// involuntary context switches) and CPU time.
class IdleActivity {
public:
    struct Threads {
        int count = 0;
        qint64 voluntary = 0;
        qint64 involuntary = 0;
        double cpuSeconds = 0;
        qint64 wakeUps() const { return voluntary + involuntary; }
    };

    /// Waits for the seconds while the event loop runs, reading the process before and after.
    static IdleActivity measure(qint64 pid, int seconds);

    bool ended() const { return m_ended; }
    double minutes() const { return m_minutes; }
    double wakeUpsPerMinute() const { return double(m_total.wakeUps()) / m_minutes; }
    double cpuMsPerMinute() const { return m_cpuSeconds * 1000 / m_minutes; }
    /// Prints the table by thread, busiest first, in figures per minute.
    void print() const;

private:
    QMap<QString, Threads> m_byName;
    Threads m_total;
    double m_cpuSeconds = 0;
    double m_minutes = 0;
    bool m_ended = false;
};
