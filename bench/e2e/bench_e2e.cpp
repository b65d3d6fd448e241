// Whole-process figures of the real application in a private desktop session (run it through
// run-e2e-bench.sh): start-up to hotkeys ready, idle wake-ups and resident memory, and key
// release to text in mousepad with the scripted service answering at once. The application
// marks its moments on voxlin.trace, so each figure comes with its stages.
//
//   bench_e2e [--idle SECONDS] [--rounds N]     (defaults 60 and 20)
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "DesktopApps.h"
#include "E2eStack.h"
#include "IdleActivity.h"
#include "ProcessStats.h"
#include "TraceMarks.h"

namespace {

// Each run after the first stops the running application before starting it again, so every run is
// a fresh start.
constexpr int startRuns = 5;

// These lists give the order in which Stages prints each moment. Marks not named here still appear
// in printMarks's listing.
const QStringList startMoments{
    QStringLiteral("main entered"),        QStringLiteral("application object made"),
    QStringLiteral("single copy claimed"), QStringLiteral("desktop connected"),
    QStringLiteral("program built"),       QStringLiteral("event loop running"),
    QStringLiteral("launching"),           QStringLiteral("hotkeys ready")};
const QStringList dictationMoments{
    QStringLiteral("release handled"),   QStringLiteral("capture stopped"),
    QStringLiteral("file finished"),     QStringLiteral("request sent transcribe"),
    QStringLiteral("answer transcribe"), QStringLiteral("request sent cleanup"),
    QStringLiteral("answer cleanup"),    QStringLiteral("chord posted")};

double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[qsizetype(p * double(values.size() - 1) + 0.5)];
}

void report(const char* what, const QList<double>& values, const char* unit) {
    std::printf("%-44s median %8.1f %s   p90 %8.1f %s   min %8.1f   max %8.1f   (n=%lld)\n", what,
                percentile(values, 0.5), unit, percentile(values, 0.9), unit,
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()), qlonglong(values.size()));
}

// Lets go of Alt through XTEST from this process, so the moment is known to the microsecond
// (xdotool would add its own start-up).
class KeyReleaser {
public:
    // Connects to the display named by the environment and fetches the keysyms of every keycode.
    // The keymap is a flat array with keysyms_per_keycode entries per key, so index i belongs to
    // keycode min_keycode + i / keysyms_per_keycode. For example, with 7 per key and a minimum of
    // 8, i = 448 gives 8 + 64 = 72.
    KeyReleaser() : m_c(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, quint8(count)), nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < count * map->keysyms_per_keycode; ++i) {
            if (syms[i] == 0xffe9) {  // Alt_L
                m_altL = quint8(setup->min_keycode + i / map->keysyms_per_keycode);
                break;
            }
        }
        // The XCB reply is allocated with malloc, so it is released with free.
        free(map);
    }
    ~KeyReleaser() { xcb_disconnect(m_c); }
    // X keycodes start at 8, so 0 is left only when no Alt_L keysym was found.
    bool isUsable() const { return m_altL != 0; }
    void releaseAlt() {
        // XCB_CURRENT_TIME asks for the release to happen at once. The window and coordinate
        // arguments do not matter for a key event.
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, m_altL, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // Asking for a reply flushes the queued fake input and waits for the server to answer, so
        // the release has been processed before the timing continues.
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    xcb_connection_t* m_c;
    quint8 m_altL = 0;
};

// Milliseconds from the origin to each moment, collected over the runs.
class Stages {
public:
    explicit Stages(const QStringList& moments) : m_moments(moments) {}
    // Moments missing from a run's marks are skipped, so the lists for different moments can
    // differ in length.
    void add(const TraceMarks& marks, qint64 originUs) {
        for (const QString& moment : m_moments) {
            if (const auto at = marks.at(moment)) {
                m_ms[moment].append(double(*at - originUs) / 1000);
            }
        }
    }
    // Gives an empty list for a moment that was never marked.
    QList<double> of(const QString& moment) const { return m_ms.value(moment); }
    void print(const char* origin) const {
        for (const QString& moment : m_moments) {
            if (!m_ms.value(moment).isEmpty()) {
                report(qPrintable(QStringLiteral("  %1 → %2").arg(QLatin1String(origin), moment)),
                       m_ms.value(moment), "ms");
            }
        }
    }

private:
    QStringList m_moments;
    QHash<QString, QList<double>> m_ms;
};

// Prints every mark read, including repeats and moments outside the lists, as milliseconds after
// the origin; a mark before the origin prints as negative.
void printMarks(const char* title, const TraceMarks& marks, qint64 originUs) {
    std::printf("%s:\n", title);
    for (const auto& [moment, us] : marks.all()) {
        std::printf("  %8.2f ms  %s\n", double(us - originUs) / 1000, qPrintable(moment));
    }
}

int fail(const QString& why) {
    std::fprintf(stderr, "bench_e2e: %s\n", qPrintable(why));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption idleOption(QStringLiteral("idle"),
                                        QStringLiteral("Seconds to count idle wake-ups."),
                                        QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Dictations to time."),
                                          QStringLiteral("count"), QStringLiteral("20"));
    options.addOptions({idleOption, roundsOption});
    // process() handles --help itself and ends the program on an unknown option.
    options.process(app);
    const int idleSeconds = options.value(idleOption).toInt();
    const int dictationRounds = options.value(roundsOption).toInt();
    // toInt yields 0 for text that is not a number, so such values are rejected here as well.
    if (idleSeconds <= 0 || dictationRounds <= 0) {
        return fail(QStringLiteral("--idle and --rounds must be positive"));
    }
    E2eStack stack({QStringLiteral(VOXLIN_APP), QStringLiteral(VOXLIN_SERVER),
                    QStringLiteral(VOXLIN_SIGNIN), QStringLiteral(VOXLIN_INFO_FILE)});
    if (const QString error = stack.startService(false); !error.isEmpty()) {
        return fail(error);
    }
    // The application started from here inherits the rule and marks its moments.
    qputenv("QT_LOGGING_RULES", TraceMarks::loggingRule());
    DesktopApps apps;
    const auto editor = apps.startMousepad();
    if (!editor) {
        return fail(QStringLiteral("mousepad did not start"));
    }
    // If xdotool fails, the pid falls back to 0.
    const qint64 editorPid =
        DesktopApps::run(QStringLiteral("xdotool"),
                         {QStringLiteral("getwindowpid"), QString::number(editor->window)})
            .value_or("0")
            .trimmed()
            .toLongLong();

    // Start-up: from the process start until its hotkeys are ready.
    QList<double> startMs;
    Stages startStages(startMoments);
    for (int run = 0; run < startRuns; ++run) {
        if (run > 0) {
            stack.stopApplication();
        }
        // The origin is taken before the start call, so each stage includes creating the process.
        const qint64 startedUs = TraceMarks::nowUs();
        if (const QString error = stack.startApplication(); !error.isEmpty()) {
            return fail(error);
        }
        startMs.append(double(stack.hotkeysReadyMs()));
        const TraceMarks marks = TraceMarks::read(stack.application()->lines());
        startStages.add(marks, startedUs);
        // Only the last run's raw marks are printed; every run feeds the stage figures.
        if (run == startRuns - 1) {
            printMarks("the last start's marks", marks, startedUs);
        }
    }
    std::printf("start-up to hotkeys ready, each run (ms):");
    for (const double ms : startMs) {
        std::printf(" %.0f", ms);
    }
    std::printf("\n");
    report("start-up to hotkeys ready", startMs, "ms");
    startStages.print("start");

    // The process watched from here on is the one from the last start run.
    const ProcessStats process(stack.application()->pid());
    QTest::qWait(10000);
    std::printf("idle resident memory, 10 s after start:       %.1f MiB\n", process.residentMiB());
    // closeMainWindow returns no value when no main window was shown at start; otherwise it says
    // whether the window was closed.
    if (const auto closed = stack.closeMainWindow()) {
        // What it frees can take a moment to be given back.
        QTest::qWait(10000);
        std::printf("main window %s\n", *closed ? "closed" : "still shown");
    } else {
        std::printf("(no main window shown at start)\n");
    }
    // This figure is kept for the summary, taken after the window has closed and the wait has
    // passed.
    const double idleMiB = process.residentMiB();
    std::printf("idle resident memory, main window closed:     %.1f MiB (%s)\n", idleMiB,
                qPrintable(process.residentParts()));
    const IdleActivity idle = IdleActivity::measure(stack.application()->pid(), idleSeconds);
    if (idle.ended()) {
        return fail(QStringLiteral("the application ended while idle"));
    }
    std::printf("idle, main window closed, over %d s (figures per minute):\n", idleSeconds);
    idle.print();

    // Release to text: the service answers at once; its own handling time is taken out.
    const QString speech = stack.scratchPath(QStringLiteral("speech.wav"));
    if (!E2eStack::synthesize(QStringLiteral("testing one two three"), speech)) {
        return fail(QStringLiteral("espeak-ng failed"));
    }
    // The text is detected as landed when the editor's length equals this rewrite answer, 29
    // characters. That is one more than the scripted transcription, so a paste of the unrewritten
    // transcription does not match.
    const QString answer = QStringLiteral("Bench words from the service.");
    stack.scriptTranscription(QStringLiteral("Bench words from the service"));
    stack.scriptRewrite(answer);
    KeyReleaser releaser;
    if (!releaser.isUsable()) {
        return fail(QStringLiteral("no Alt_L key in the keymap"));
    }
    QList<double> totalMs, serviceMs, overheadMs, toTranscribedMs, toCleanedMs;
    Stages dictationStages(dictationMoments);
    // Each round clears the editor, holds Alt, plays the speech once recording starts, and then
    // releases Alt through XTEST with the time noted.
    for (int round = 0; round < dictationRounds; ++round) {
        DesktopApps::focus(editor->window);
        DesktopApps::xdotool(
            {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        // Waiting until the length is 0 ensures the clearing keystrokes have landed before the
        // count starts from an empty editor.
        if (!QTest::qWaitFor([&] { return stack.focusedLength(editorPid) == 0; }, 10000)) {
            return fail(QStringLiteral("the editor could not be cleared"));
        }
        // The served counts taken before the round let the later wait recognize this round's two
        // requests as new ones.
        const qsizetype transcribed = stack.served(QStringLiteral("POST /transcribe 200"));
        const qsizetype cleaned = stack.served(QStringLiteral("POST /cleanup 200"));
        // The press comes from xdotool, since only the release needs a precise moment.
        DesktopApps::xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")});
        // If recording never starts or playback fails, the polling loop below is skipped and the
        // round fails as not landed.
        const bool spoken = QTest::qWaitFor([] { return E2eStack::isRecording(); }, 10000) &&
                            E2eStack::play(speech);
        // The line count taken before the release lets this round's marks be read without the
        // earlier rounds' marks.
        const qsizetype linesBefore = stack.application()->lines().size();
        QElapsedTimer clock;
        clock.start();
        const qint64 releasedUs = TraceMarks::nowUs();
        // Two origins are kept: the monotonic time for the application's trace marks, and UTC
        // wall-clock time for the service's log times.
        const QDateTime released = QDateTime::currentDateTimeUtc();
        releaser.releaseAlt();
        bool landed = false;
        // This loop polls the editor without running the event loop, which keeps the timing tight,
        // and gives up after 20 s.
        while (spoken && clock.elapsed() < 20000) {
            if (stack.focusedLength(editorPid) == answer.size()) {
                landed = true;
                break;
            }
        }
        const double total = double(clock.nsecsElapsed()) / 1e6;
        if (!landed) {
            return fail(QStringLiteral("round %1: the text did not land").arg(round));
        }
        // The service's log lines arrive through this process's event loop.
        if (!QTest::qWaitFor(
                [&] {
                    return stack.served(QStringLiteral("POST /transcribe 200")) > transcribed &&
                           stack.served(QStringLiteral("POST /cleanup 200")) > cleaned;
                },
                10000)) {
            return fail(
                QStringLiteral("round %1: the service did not log both requests").arg(round));
        }
        // A request missing from the log counts as 0 ms of service time, which leaves all of the
        // total in the overhead.
        const double service =
            stack.lastServiceMs(QStringLiteral("POST /transcribe 200")).value_or(0) +
            stack.lastServiceMs(QStringLiteral("POST /cleanup 200")).value_or(0);
        // Wall-clock stages from the service's log: its answers to the upload and the clean-up.
        toTranscribedMs.append(double(released.msecsTo(
            stack.lastServiceTime(QStringLiteral("POST /transcribe 200")).value_or(released))));
        toCleanedMs.append(double(released.msecsTo(
            stack.lastServiceTime(QStringLiteral("POST /cleanup 200")).value_or(released))));
        const TraceMarks marks = TraceMarks::read(stack.application()->lines(), linesBefore);
        dictationStages.add(marks, releasedUs);
        if (round == dictationRounds - 1) {
            printMarks("the last dictation's marks", marks, releasedUs);
        }
        totalMs.append(total);
        serviceMs.append(service);
        // Overhead is the client-side total minus the service's own handling times for the two
        // requests.
        overheadMs.append(total - service);
        // The clipboard is given back 0.6 s after a paste; the next round starts after it.
        QTest::qWait(1500);
    }
    report("release to text in mousepad", totalMs, "ms");
    report("  of which the service (its log)", serviceMs, "ms");
    report("  application and desktop overhead", overheadMs, "ms");
    report("  release to the transcription answered", toTranscribedMs, "ms");
    report("  release to the clean-up answered", toCleanedMs, "ms");
    std::printf("the application's own moments:\n");
    dictationStages.print("release");
    // A dictation's memory can take a moment to be given back, as the window's can.
    QTest::qWait(10000);
    const double afterMiB = process.residentMiB();
    std::printf("idle resident memory after %d dictations:     %.1f MiB (%s)\n", dictationRounds,
                afterMiB, qPrintable(process.residentParts()));

    // The clean-up figure in the summary comes from the application's own "answer cleanup" mark,
    // measured from the release.
    const QList<double> cleaned = dictationStages.of(QStringLiteral("answer cleanup"));
    std::printf("\nsummary                                      figure         goal\n");
    std::printf("idle wake-ups, main window closed            %6.0f /min    < 120 /min\n",
                idle.wakeUpsPerMinute());
    std::printf(
        "idle CPU time, main window closed            %6.0f ms/min  0 when nothing is due\n",
        idle.cpuMsPerMinute());
    std::printf("idle resident memory, main window closed     %6.1f MiB     <= 50 MiB\n", idleMiB);
    std::printf("  after %3d dictations                       %6.1f MiB     no growth\n",
                dictationRounds, afterMiB);
    std::printf("start to hotkeys ready, median               %6.1f ms      <= 150 ms\n",
                percentile(startMs, 0.5));
    // -1 is printed when no round produced the mark.
    std::printf("release to clean-up answered, median         %6.1f ms      <= 6 ms\n",
                cleaned.isEmpty() ? -1.0 : percentile(cleaned, 0.5));
    // The goals are only printed; the exit status is 0 whether or not they are met.
    return 0;
}
