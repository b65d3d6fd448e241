// Cost of handling one input event in the hotkey monitor, delivered the real way: through the
// simulated desktop's event monitors, with the settings read from the store as in use.
#include <benchmark/benchmark.h>
#include <QCoreApplication>

#include "core/HotkeyMonitor.h"
#include "platform/sim/SimDesktop.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

namespace {

struct Recording {
    SimDesktop desktop;
    UserDefaults defaults{desktop.paths.configHome()};
    Settings settings{defaults};
    HotkeyMonitor monitor{desktop.clock, desktop.events, desktop.workspace, settings};
    int promptChanges = 0;

    // Alt held past the hold delay, so every Shift change is reported.
    Recording() {
        QObject::connect(&monitor, &HotkeyMonitor::promptModeChanged,
                         [this](bool) { ++promptChanges; });
        monitor.start();
        desktop.press(ModifierFlag::Alt);
        desktop.advance(1);
    }
};

void shiftPressAndReleaseWhileRecording(benchmark::State& state) {
    Recording r;
    for (auto _ : state) {
        r.desktop.press(ModifierFlag::Shift);
        r.desktop.release(ModifierFlag::Shift);
    }
    benchmark::DoNotOptimize(r.promptChanges);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(shiftPressAndReleaseWhileRecording);

void keyDownWhileRecording(benchmark::State& state) {
    Recording r;
    for (auto _ : state) {
        r.desktop.keyDown(0);  // no characters: the simulated text field stays empty
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(keyDownWhileRecording);

void holdPastDelayAndRelease(benchmark::State& state) {
    Recording r;
    r.desktop.release(ModifierFlag::Alt);
    for (auto _ : state) {
        r.desktop.press(ModifierFlag::Alt);
        r.desktop.advance(1);
        r.desktop.release(ModifierFlag::Alt);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(holdPastDelayAndRelease);

}  // namespace

int main(int argc, char** argv) {
    // The settings store watches its file, which needs an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
