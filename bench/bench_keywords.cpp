#include <benchmark/benchmark.h>

#include <QDir>

#include "platform/sim/SimPaths.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

// The strict vocabulary is parsed every time a transcription starts; a full vocabulary of 120
// entries (some with characters to remove, repeats and entries too long) is the worst case.
static void keywordsOf120Entries(benchmark::State& state) {
    SimPaths paths;
    UserDefaults defaults(QDir(paths.configHome()).filePath(QStringLiteral("Voxlin")));
    QStringList entries;
    for (int i = 0; i < 120; ++i) {
        switch (i % 6) {
            case 0:
                entries << QStringLiteral("  <Term %1> ").arg(i);
                break;
            case 1:  // a repeat of the entry before, differing in case
                entries << QStringLiteral("term %1").arg(i - 1);
                break;
            case 2:
                entries << QStringLiteral("Zoë Müller-Lüdenscheidt %1").arg(i);
                break;
            case 3:
                entries << QStringLiteral("one two three four five six %1").arg(i);
                break;
            case 4:
                entries << QStringLiteral("e\u0301").repeated(30) + QString::number(i);
                break;
            default:
                entries << QStringLiteral("Kubernetes%1").arg(i);
                break;
        }
    }
    defaults.setValue(SettingsKey::keywords, entries.join(QLatin1Char('\n')));
    const Settings settings(defaults);
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings.keywords());
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
}
BENCHMARK(keywordsOf120Entries);

BENCHMARK_MAIN();
