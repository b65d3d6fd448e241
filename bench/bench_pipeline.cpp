// The dictation pipeline's own cost from the release of Alt to the paste chord: stopping the
// recorder and finishing its file, the empty test, the settings snapshot, the transcription
// and rewrite requests (built, sent through a transport that answers at once, decoded), the
// join with the typed keys and the paste. The service's time is left out.
#include <benchmark/benchmark.h>

#include "FakeTokenSource.h"
#include "FakeUsageEvents.h"
#include "core/AppDelegate.h"
#include "core/AudioRecorder.h"
#include "core/KeystrokeCatcher.h"
#include "core/TextInserter.h"
#include "core/ports/MainWindowPort.h"
#include "core/ports/OverlayPort.h"
#include "core/ports/PolisherPort.h"
#include "core/ports/StatusMenuPort.h"
#include "platform/sim/SimDesktop.h"
#include "service/AccountPort.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/SettingsSyncPort.h"
#include "service/Transcriber.h"
#include "service/UsageEventsPort.h"
#include "service/UserDefaults.h"
#include "window/models/StatusMenu.h"

namespace {

// A service that answers every request at once with the same text.
struct InstantService : HttpTransport {
    // The request and cancel token are ignored, and the coroutine finishes without suspending.
    // Both the transcription and the rewrite get this same JSON body with status 200.
    QCoro::Task<Result<HttpResponse>> send(HttpRequest, CancelToken) override {
        co_return HttpResponse{
            200, {}, QByteArrayLiteral(R"({"text":"Hello there, how are you?"})")};
    }
};

// Every overlay call does nothing, so no drawing falls within the timed span.
struct Overlay : OverlayPort {
    void show(bool) override {}
    void hide(double) override {}
    void showMessage(const QString&) override {}
    void showNotice(const QString&) override {}
    void setPromptMode(bool) override {}
    void pushLevel(float) override {}
    void setWorking(const QString&) override {}
};
// Reports that nothing is running and that prompt mode is off, and refuses to start.
struct Polisher : PolisherPort {
    bool isRunning() const override { return false; }
    bool promptMode() const override { return false; }
    void setPromptMode(bool) override {}
    void cancelRequest() override {}
    bool start(bool) override { return false; }
    void cancel() override {}
};
struct Window : MainWindowPort {
    void show(std::optional<MainSection>) override {}
};
// Always reports a signed-in account, and its start and refresh coroutines finish at once.
struct Account : AccountPort {
    void configure(const QString&, const QString&) override {}
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<> refresh() override { co_return; }
    bool isSignedIn() const override { return true; }
};
struct Sync : SettingsSyncPort {
    void start() override {}
    QCoro::Task<> sync() override { co_return; }
};
void releaseToPaste(benchmark::State& state) {
    SimDesktop desktop;
    UserDefaults defaults(desktop.paths.configHome());
    Settings settings(defaults);
    // Gives the settings a three-entry vocabulary, so the vocabulary parsing that bench_keywords
    // measures on its own also happens on this path.
    defaults.setValue(QStringLiteral("keywords"), QStringLiteral("Voxlin, Qt Quick, QCoro"));
    InstantService service;
    FakeTokenSource tokens;
    // The backend sends through InstantService, so each request is still built and its answer
    // still decoded; only the network is gone.
    Backend backend(service, tokens, desktop.bundle, QStringLiteral("6.1.0"));
    Transcriber transcriber(backend, desktop.clock);
    FakeUsageEvents events;
    AudioRecorder recorder(desktop.audio, desktop.paths);
    KeystrokeCatcher keystrokes(desktop.tap);
    // Pasting goes through the simulated clipboard, key poster and accessibility, and its posted
    // keys are what the loop checks afterwards.
    TextInserter inserter(desktop.pasteboard, desktop.keys, desktop.accessibility, desktop.clock,
                          events);
    Overlay overlay;
    Polisher polisher;
    Window window;
    StatusMenu menu;
    Account account;
    Sync sync;
    AppDelegate controller(desktop.platform(), settings,
                           AppDelegateParts{recorder, keystrokes, overlay, polisher, window, menu,
                                            inserter, events, account, sync, transcriber, backend});
    // Launching posts work to the simulated clock, and runPosted drains it, so launch is complete
    // before any round begins.
    controller.applicationDidFinishLaunching();
    desktop.clock.runPosted();

    for (auto _ : state) {
        // Setup is left out of the timing. Alt is held for exactly the hold delay so recording
        // begins, "Dear" is typed to be joined with the transcript, and two seconds of tone are
        // fed while the clock moves on by the same two seconds.
        state.PauseTiming();
        // Clearing the focused text makes each round start from an empty field.
        desktop.focusedText.clear();
        desktop.press(ModifierFlag::Alt);
        desktop.advance(settings.holdDelay());
        desktop.typeText(QStringLiteral("Dear"));
        desktop.audio.feedTone(0.5, 2.0);
        desktop.advance(2.0);
        state.ResumeTiming();

        desktop.release(ModifierFlag::Alt);
        // Only the release and the draining of what it posted are timed. Because the transport
        // answers without suspending, the whole chain from stop to paste runs within this one
        // drain.
        desktop.clock.runPosted();

        state.PauseTiming();
        // The paste chord should be the one key post a round produces. Any other count ends the
        // benchmark with an error instead of a timing.
        if (desktop.keys.posted.size() != 1) {
            state.SkipWithError("nothing was pasted");
            break;
        }
        // Clearing the posted keys lets the next round's count start again from zero.
        desktop.keys.posted.clear();
        // This is done while the timer is paused, so the next round starts with the clipboard
        // already restored and the restore is not timed.
        desktop.advance(1);  // the clipboard comes back
        state.ResumeTiming();
    }
}
// Reported in microseconds, since the service's time is excluded.
BENCHMARK(releaseToPaste)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
