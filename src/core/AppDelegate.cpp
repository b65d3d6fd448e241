/*
 * Builds the controller from the platform, settings and parts, then runs the launch sequence:
 * records the launch, recovers leftover recordings, configures the account from the bundle's
 * publishable key, builds the menus and queues the main window. It wires the hotkey, keystroke and
 * recorder signals to the recording lifecycle, readies the frontmost application for caret lookup
 * and starts the account before the services that depend on it.
 */
#include "AppDelegate.h"

#include "AudioRecorder.h"
#include "KeystrokeCatcher.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/SoundPlayer.h"
#include "platform/Workspace.h"
#include "ports/MainWindowPort.h"
#include "ports/StatusMenuPort.h"
#include "service/AccountPort.h"
#include "service/Settings.h"
#include "service/SettingsSyncPort.h"
#include "service/UsageEventsPort.h"

AppDelegate::AppDelegate(Platform platform, Settings& settings, AppDelegateParts parts,
                         QObject* parent)
    : QObject(parent),
      m_platform(platform),
      m_settings(settings),
      m_parts(parts),
      m_hotkey(platform.clock, platform.events, platform.workspace, settings),
      m_insertions(parts.inserter, platform.workspace),
      m_recordingStarted(platform.clock.now()),
      m_retry(platform, settings, parts) {
    // The insertion gate learns about held modifiers before the dictation state is updated.
    connect(&m_hotkey, &HotkeyMonitor::modifiersHeldChanged, this, [this](bool held) {
        m_insertions.setModifiersHeld(held);
        updateState();
    });
    // Text the retry loop transcribes becomes the text copyLast puts on the clipboard.
    connect(&m_retry, &PendingRetry::transcribed, this, [this](const QString& text) {
        m_lastTranscript = text;
        m_parts.statusMenu.enableCopyLast();
    });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    m_parts.events.launched();
    // Leftover recordings become saved ones before the retry watcher starts later in
    // startServices.
    recoverRecordings();
    m_parts.account.configure(
        m_platform.bundle.value(QStringLiteral("VoxlinClerkPublishableKey")).toString(),
        m_platform.bundle.bundleIdentifier());
    setUpMainMenu();
    setUpMenu();
    // The hotkeys first: the window's views take longer to load than everything else here.
    m_platform.clock.post(this, [this] { m_parts.mainWindow.show(std::nullopt); });

    // Every binding goes through this object as context, so nothing runs once it is gone.
    QPointer<AppDelegate> self(this);
    connect(&m_hotkey, &HotkeyMonitor::dictationHoldLasted, this,
            [this] { startRecording(m_hotkey.promptMode()); });
    connect(&m_hotkey, &HotkeyMonitor::dictationHoldEnded, this, &AppDelegate::finishRecording);
    connect(&m_hotkey, &HotkeyMonitor::promptModeChanged, this, &AppDelegate::setPromptMode);
    connect(&m_hotkey, &HotkeyMonitor::cancelPressed, this, &AppDelegate::cancelRecording);
    connect(&m_parts.keystrokes, &KeystrokeCatcher::escapePressed, this,
            &AppDelegate::cancelRecording);
    connect(&m_parts.recorder, &AudioRecorder::writeFailed, this,
            &AppDelegate::recordingWriteFailed);
    // A desktop shortcut ends the recording as if it had never started: the catcher has
    // dropped what was typed, so the cancel types nothing back.
    connect(&m_parts.keystrokes, &KeystrokeCatcher::desktopShortcutPressed, this,
            &AppDelegate::cancelRecording);
    setUpPolisher();
    requestPermissions();

    connect(&m_platform.workspace, &Workspace::applicationActivated, this,
            &AppDelegate::applicationToPrepare);
    // The application already in front at launch is announced here too, so it is readied like one
    // activated later.
    if (auto front = m_platform.workspace.frontmostApplication()) {
        emit applicationToPrepare(*front);
    }
    connect(&m_platform.workspace, &Workspace::becameActive, this,
            &AppDelegate::applicationDidBecomeActive);
    startServices();
}

QCoro::Task<> AppDelegate::startServices() {
    QPointer<AppDelegate> self(this);
    // Settings sync, usage events and the retry watcher start only after the account has started;
    // if the delegate is destroyed meanwhile, none of them start.
    co_await m_parts.account.start();
    if (!self) {
        co_return;
    }
    m_parts.settingsSync.start();
    m_parts.events.start();
    m_retry.watch();
}

void AppDelegate::applicationDidBecomeActive() {
    m_parts.events.checkPermissions();
    if (m_parts.account.isSignedIn()) {
        // The account is refreshed only when signed in; the permission check runs every time.
        m_parts.account.refresh();
    }
}

void AppDelegate::playSound(const QString& name) {
    if (m_settings.playSounds()) {
        // Sounds play at volume 0.3, and not at all when the setting is off.
        m_platform.sounds.play(name, 0.3);
    }
}
