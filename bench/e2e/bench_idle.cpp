// What the idle application costs (run it through run-e2e-bench.sh with bench_idle): the real
// application signed in, its main window closed and no dictation running, in a private desktop
// session. After a settling time it counts, over a measured period, the context switches (the
// wake-ups) and the CPU time of every thread, and prints them per minute, by thread name.
//
//   bench_idle [--settle SECONDS] [--measure SECONDS]     (defaults 10 and 60)
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTest>
#include <cstdio>

#include "E2eStack.h"
#include "IdleActivity.h"
#include "ProcessStats.h"

namespace {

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

    const IdleActivity idle = IdleActivity::measure(stack.application()->pid(), measureS);
    if (idle.ended()) {
        return fail(QStringLiteral("the application ended during the measurement"));
    }
    std::printf("\nidle, main window closed, over %.1f s (figures per minute):\n",
                idle.minutes() * 60);
    idle.print();
    std::printf("\nidle wake-ups:                          %.0f a minute\n",
                idle.wakeUpsPerMinute());
    std::printf("idle CPU time:                          %.0f ms a minute\n",
                idle.cpuMsPerMinute());
    std::printf("idle resident memory, window closed:    %.1f MiB (%s)\n", process.residentMiB(),
                qPrintable(process.residentParts()));
    std::printf("largest resident mappings:\n");
    for (const QString& mapping : process.largestMappings(25)) {
        std::printf("  %s\n", qPrintable(mapping));
    }
    return 0;
}
