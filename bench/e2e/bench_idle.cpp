// What the idle application costs (run it through run-e2e-bench.sh with bench_idle): the real
// application signed in, its main window closed and no dictation running, in a private desktop
// session. After a settling time it counts, over a measured period, the context switches (the
// wake-ups) and the CPU time of every thread, and prints them per minute, by thread name.
//
//   bench_idle [--settle SECONDS] [--measure SECONDS]     (defaults 10 and 60)
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QTest>
#include <cstdio>

#include "E2eStack.h"
#include "ProcessStats.h"

namespace {

struct Activity {
    int threads = 0;
    qint64 voluntary = 0;
    qint64 involuntary = 0;
    double cpuSeconds = 0;
    qint64 wakeUps() const { return voluntary + involuntary; }
};

// What each thread name did between the two readings; a thread started meanwhile counts from
// zero, one that ended meanwhile is missing (the process's CPU time still has it).
QMap<QString, Activity> activity(qint64 pid, const QList<ProcessStats::Thread>& before,
                                 const QList<ProcessStats::Thread>& after) {
    QMap<qint64, ProcessStats::Thread> earlier;
    for (const ProcessStats::Thread& thread : before) {
        earlier.insert(thread.tid, thread);
    }
    QMap<QString, Activity> byName;
    for (const ProcessStats::Thread& thread : after) {
        const ProcessStats::Thread start = earlier.value(thread.tid);
        // Threads Qt does not name carry the program's name, as the main thread does.
        Activity& sum = byName[thread.tid == pid ? QStringLiteral("(main thread)") : thread.name];
        ++sum.threads;
        sum.voluntary += thread.voluntarySwitches - start.voluntarySwitches;
        sum.involuntary += thread.involuntarySwitches - start.involuntarySwitches;
        sum.cpuSeconds += thread.cpuSeconds - start.cpuSeconds;
    }
    return byName;
}

int fail(const QString& why) {
    std::fprintf(stderr, "bench_idle: %s\n", qPrintable(why));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption settleOption(QStringLiteral("settle"),
                                          QStringLiteral("Seconds to wait after closing."),
                                          QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption measureOption(QStringLiteral("measure"),
                                           QStringLiteral("Seconds to measure."),
                                           QStringLiteral("seconds"), QStringLiteral("60"));
    options.addOptions({settleOption, measureOption});
    options.process(app);
    const int settleS = options.value(settleOption).toInt();
    const int measureS = options.value(measureOption).toInt();
    if (measureS <= 0) {
        return fail(QStringLiteral("--measure must be a positive number of seconds"));
    }

    E2eStack stack({QStringLiteral(VOXLIN_APP), QStringLiteral(VOXLIN_SERVER),
                    QStringLiteral(VOXLIN_SIGNIN), QStringLiteral(VOXLIN_INFO_FILE)});
    if (const QString error = stack.startService(false); !error.isEmpty()) {
        return fail(error);
    }
    if (const QString error = stack.startApplication(); !error.isEmpty()) {
        return fail(error);
    }
    const ProcessStats process(stack.application()->pid());
    std::printf("resident memory, signed in, at start:  %.1f MiB (%s)\n", process.residentMiB(),
                qPrintable(process.residentParts()));
    if (const auto closed = stack.closeMainWindow()) {
        if (!*closed) {
            return fail(QStringLiteral("the main window did not close"));
        }
        std::printf("main window closed\n");
    } else {
        std::printf("(no main window shown at start)\n");
    }
    QTest::qWait(settleS * 1000);

    const QList<ProcessStats::Thread> before = process.threads();
    const double cpuBefore = process.cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(measureS * 1000);
    const QList<ProcessStats::Thread> after = process.threads();
    const double cpuAfter = process.cpuSeconds();
    const double minutes = double(clock.elapsed()) / 60000;
    if (after.isEmpty()) {
        return fail(QStringLiteral("the application ended during the measurement"));
    }

    const QMap<QString, Activity> byName = activity(stack.application()->pid(), before, after);
    QList<QString> names = byName.keys();
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return byName[a].wakeUps() > byName[b].wakeUps();
    });
    std::printf("\nidle, main window closed, over %.1f s (figures per minute):\n", minutes * 60);
    std::printf("%-20s %8s %12s %12s %12s %10s\n", "thread", "threads", "wake-ups", "voluntary",
                "involuntary", "CPU ms");
    Activity total;
    for (const QString& name : names) {
        const Activity& a = byName[name];
        std::printf("%-20s %8d %12.0f %12.0f %12.0f %10.0f\n", qPrintable(name), a.threads,
                    double(a.wakeUps()) / minutes, double(a.voluntary) / minutes,
                    double(a.involuntary) / minutes, a.cpuSeconds * 1000 / minutes);
        total.threads += a.threads;
        total.voluntary += a.voluntary;
        total.involuntary += a.involuntary;
    }
    std::printf("%-20s %8d %12.0f %12.0f %12.0f %10.0f\n", "all threads", total.threads,
                double(total.wakeUps()) / minutes, double(total.voluntary) / minutes,
                double(total.involuntary) / minutes, (cpuAfter - cpuBefore) * 1000 / minutes);
    std::printf("\nidle wake-ups:                          %.0f a minute\n",
                double(total.wakeUps()) / minutes);
    std::printf("idle CPU time:                          %.0f ms a minute\n",
                (cpuAfter - cpuBefore) * 1000 / minutes);
    std::printf("idle resident memory, window closed:    %.1f MiB (%s)\n", process.residentMiB(),
                qPrintable(process.residentParts()));
    return 0;
}
