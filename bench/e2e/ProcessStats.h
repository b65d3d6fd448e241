#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What /proc tells about a running process: its resident memory, its CPU time, and for each of
// its threads the context switches and CPU time so far. A voluntary switch is the thread going
// to sleep (so the next run is a wake-up); an involuntary one is the scheduler taking the CPU.
class ProcessStats {
public:
    struct Thread {
        qint64 tid = 0;
        QString name;
        qint64 voluntarySwitches = 0;
        qint64 involuntarySwitches = 0;
        /// User and system time, in seconds.
        double cpuSeconds = 0;
    };

    explicit ProcessStats(qint64 pid) : m_pid(pid) {}

    /// Resident memory in MiB; negative when the process is gone.
    double residentMiB() const;
    /// The same, split: "anonymous A MiB, files F MiB, shared S MiB" (the heap and stacks,
    /// mapped libraries and fonts, shared memory such as window buffers).
    QString residentParts() const;
    /// The mappings holding the most resident memory, largest first, as "name: N MiB" (a file's
    /// name, or the kind of an anonymous mapping: [heap], [anonymous], [stack]...).
    QStringList largestMappings(int count) const;
    /// User and system time of the whole process (ended threads included), in seconds.
    double cpuSeconds() const;
    /// The threads alive now.
    QList<Thread> threads() const;

private:
    qint64 m_pid;
};
