// Cost of recording: microphone audio streamed through the recorder into its WAV file, one
// minute and thirty minutes of it, delivered as capture does (1/50 s buffers) while the pill
// reads the level 24 times a second. The growth of resident memory shows nothing piles up.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>

#include "core/AudioRecorder.h"
#include "platform/sim/SimDesktop.h"

namespace {

long maxResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void recordMinutes(benchmark::State& state) {
    SimDesktop desktop;
    AudioRecorder recorder(desktop.audio, desktop.paths);
    constexpr int chunksPerSecond = 50;
    const int chunks = static_cast<int>(state.range(0)) * 60 * chunksPerSecond;
    const QByteArray chunk = desktop.audio.tone(0.3, 1.0 / chunksPerSecond);
    const long residentBefore = maxResidentKilobytes();
    float level = 0;

    for (auto _ : state) {
        if (recorder.start()) {
            state.SkipWithError("the recorder did not start");
            break;
        }
        for (int i = 0; i < chunks; ++i) {
            desktop.audio.feed(chunk);
            if ((i + 1) * 24 / chunksPerSecond != i * 24 / chunksPerSecond) {
                level = recorder.level();
            }
        }
        const auto recording = recorder.stop();
        state.PauseTiming();
        QFile::remove(recording->path);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(level);
    state.SetBytesProcessed(state.iterations() * chunks * chunk.size());
    state.counters["max_rss_growth_kB"] =
        static_cast<double>(maxResidentKilobytes() - residentBefore);
}
BENCHMARK(recordMinutes)->Arg(1)->Arg(30)->ArgName("minutes")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
