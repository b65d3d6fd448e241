/*
 * Gives the controller a full set of collaborators, nearly all of which do nothing: the recorder
 * cannot start, keystrokes are never installed, the inserter inserts nothing, the overlay only
 * logs its messages, and the account port reports a signed-in user. The Backend and Transcriber
 * are built on a transport that always answers notConnected and on a session source with no user.
 * Impl owns all of these objects, and parts() assembles the controller's parts from them.
 */
#include "PlaceholderParts.h"

#include "core/ports/AccessPort.h"
#include "core/ports/KeystrokePort.h"
#include "core/ports/MainWindowPort.h"
#include "core/ports/OverlayPort.h"
#include "core/ports/PolisherPort.h"
#include "core/ports/RecorderPort.h"
#include "core/ports/StatusMenuPort.h"
#include "core/ports/TextInserterPort.h"
#include "platform/Log.h"
#include "service/AccountPort.h"
#include "service/Backend.h"
#include "service/SessionTokenSource.h"
#include "service/SettingsSyncPort.h"
#include "service/Transcriber.h"
#include "service/TransportError.h"
#include "service/UsageEventsPort.h"

namespace {

// start() always fails with an error, so the controller never sees a recording begin; stop() has
// nothing to return.
struct Recorder : RecorderPort {
    std::optional<Error> start() override {
        return Error::voxlin(1, QStringLiteral("Could not start the microphone"));
    }
    std::optional<Recording> stop() override { return std::nullopt; }
    float level() const override { return 0; }
};
struct Keystrokes : KeystrokePort {
    void install() override {}
    bool isInstalled() const override { return false; }
    void start() override {}
    QString stop() override { return {}; }
};
struct Overlay : OverlayPort {
    void show(bool) override {}
    void hide(double) override {}
    // Messages are the one thing this overlay keeps: they go to the general log.
    void showMessage(const QString& text) override {
        qCInfo(logGeneral).noquote() << "Voxlin:" << text;
    }
    void setPromptMode(bool) override {}
    void pushLevel(float) override {}
    void setWorking(const QString&) override {}
};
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
struct Menu : StatusMenuPort {
    void setUpMainMenu() override {}
    void setUpMenu() override {}
    void setIcon(bool, bool) override {}
    void setPermissionItemVisible(bool) override {}
    void enableCopyLast() override {}
    void setPendingItem(const QString&, bool) override {}
};
struct Inserter : TextInserterPort {
    bool insert(const QString&) override { return false; }
};
struct Events : UsageEventsPort {
    void launched() override {}
    void start() override {}
    void checkPermissions() override {}
    void record(AppEventName, const AppEventProperties&, const QDateTime&) override {}
};
// isSignedIn() answers true, even though the session source below reports no current user.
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
struct Access : AccessPort {
    void prepareForCaret(const RunningApplication&) override {}
    void armGuide() override {}
    void startBlockedWatcher() override {}
    void stopBlockedWatcher() override {}
    bool isBlockedWatcherRunning() const override { return false; }
};
// Every request fails at once with notConnected, so the Backend built on this transport never
// reaches a network.
struct Offline : HttpTransport {
    QCoro::Task<Result<HttpResponse>> send(HttpRequest, CancelToken) override {
        co_return TransportError::make(TransportError::notConnected);
    }
};
// A token request succeeds with an empty optional, which is the answer for nobody signed in.
struct NoSession : SessionTokenSource {
    bool hasCurrentUser() const override { return false; }
    QCoro::Task<Result<std::optional<QString>>> sessionToken(double) override {
        co_return std::optional<QString>();
    }
};

}  // namespace

// Member order matters here: transport and session are declared before backend, and backend before
// transcriber, so the references passed in this initializer list point at members that are already
// built.
struct PlaceholderParts::Impl {
    Impl(Clock& clock, const BundleInfo& bundle)
        : backend(transport, session, bundle), transcriber(backend, clock) {}

    Recorder recorder;
    Keystrokes keystrokes;
    Overlay overlay;
    Polisher polisher;
    Window window;
    Menu menu;
    Inserter inserter;
    Events events;
    Account account;
    Sync sync;
    Access access;
    Offline transport;
    NoSession session;
    Backend backend;
    Transcriber transcriber;
};

// Impl sits behind a unique_ptr, and the destructor is defaulted here, where Impl is a complete
// type.
PlaceholderParts::PlaceholderParts(Clock& clock, const BundleInfo& bundle)
    : m_impl(std::make_unique<Impl>(clock, bundle)) {}
PlaceholderParts::~PlaceholderParts() = default;

// Brace initialization fills the fields of AppDelegateParts in their declared order from the
// members of *m_impl and m_notifications; i is only a shorter name for *m_impl.
AppDelegateParts PlaceholderParts::parts() {
    auto& i = *m_impl;
    return AppDelegateParts{i.recorder, i.keystrokes,  i.overlay, i.polisher,     i.window,
                            i.menu,     i.inserter,    i.events,  i.account,      i.sync,
                            i.access,   i.transcriber, i.backend, m_notifications};
}
