/*
 * Measures what a process does over a wait. It reads the process's threads and CPU time from
 * ProcessStats before and after, folds each thread's differences into totals keyed by thread name,
 * and prints them as per-minute rates, busiest first. print divides by the measured minutes, so it
 * is only meaningful on a result that measure returned.
 */
#include "IdleActivity.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>

IdleActivity IdleActivity::measure(qint64 pid, int seconds) {
    const ProcessStats process(pid);
    const QList<ProcessStats::Thread> before = process.threads();
    const double cpuBefore = process.cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // qWait keeps this process's event loop running during the wait. The minutes come from the
    // elapsed clock rather than the requested seconds, so a wait that runs long is counted at its
    // true length.
    QTest::qWait(seconds * 1000);
    const QList<ProcessStats::Thread> after = process.threads();
    IdleActivity result;
    result.m_cpuSeconds = process.cpuSeconds() - cpuBefore;
    result.m_minutes = double(clock.elapsed()) / 60000;
    // An empty thread list after the wait means the process's task directory could no longer be
    // read, so the process is taken as ended.
    result.m_ended = after.isEmpty();

    // A thread started meanwhile counts from zero; one that ended meanwhile is missing (the
    // process's CPU time still has it).
    QMap<qint64, ProcessStats::Thread> earlier;
    for (const ProcessStats::Thread& thread : before) {
        earlier.insert(thread.tid, thread);
    }
    for (const ProcessStats::Thread& thread : after) {
        const ProcessStats::Thread start = earlier.value(thread.tid);
        // Threads Qt does not name carry the program's name, as the main thread does.
        Threads& sum =
            result.m_byName[thread.tid == pid ? QStringLiteral("(main thread)") : thread.name];
        // Threads that share a name fold into one row, and count records how many there were.
        ++sum.count;
        sum.voluntary += thread.voluntarySwitches - start.voluntarySwitches;
        sum.involuntary += thread.involuntarySwitches - start.involuntarySwitches;
        sum.cpuSeconds += thread.cpuSeconds - start.cpuSeconds;
        result.m_total.count += 1;
        result.m_total.voluntary += thread.voluntarySwitches - start.voluntarySwitches;
        result.m_total.involuntary += thread.involuntarySwitches - start.involuntarySwitches;
    }
    return result;
}

void IdleActivity::print() const {
    QList<QString> names = m_byName.keys();
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return m_byName[a].wakeUps() > m_byName[b].wakeUps();
    });
    std::printf("%-20s %8s %12s %12s %12s %10s\n", "thread", "threads", "wake-ups", "voluntary",
                "involuntary", "CPU ms");
    const auto row = [this](const QString& name, const Threads& t, double cpuSeconds) {
        // Every figure is divided by the measured minutes: for example, 300 voluntary switches
        // over 2.0 minutes print as 150.
        std::printf("%-20s %8d %12.0f %12.0f %12.0f %10.0f\n", qPrintable(name), t.count,
                    double(t.wakeUps()) / m_minutes, double(t.voluntary) / m_minutes,
                    double(t.involuntary) / m_minutes, cpuSeconds * 1000 / m_minutes);
    };
    for (const QString& name : names) {
        row(name, m_byName[name], m_byName[name].cpuSeconds);
    }
    // The total row takes the whole process's CPU time, which still includes threads that ended.
    // It is not a sum of the rows above.
    row(QStringLiteral("all threads"), m_total, m_cpuSeconds);
}
