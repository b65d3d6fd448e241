#pragma once

#include <qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "AppDelegateParts.h"
#include "HotkeyMonitor.h"
#include "Recording.h"
#include "platform/Platform.h"
#include "platform/Subscription.h"

class Settings;
class Timer;

// The application controller: turns the hotkey gestures into recordings and hands finished
// ones to the dictation pipeline; wires the polisher, the permissions and the start-up.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(Platform platform, Settings& settings, AppDelegateParts parts,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    /// The start-up sequence, run once the application is up.
    void applicationDidFinishLaunching();
    /// This application's own windows became active.
    void applicationDidBecomeActive();

    HotkeyMonitor& hotkey() { return m_hotkey; }
    bool isRecording() const { return m_isRecording; }
    bool hotkeyActive() const { return m_hotkeyActive; }
    std::optional<QString> lastTranscript() const { return m_lastTranscript; }

private:
    // Recording lifecycle.
    void startRecording();
    void cancelRecording();
    void setPromptMode(bool on);
    std::optional<Recording> stopRecorder();
    void insertTyped();
    void finishRecording(bool promptMode);
    void playSound(const QString& name);

    // Polisher wiring.
    void setUpPolisher();
    bool canPolish();
    QCoro::Task<> refreshAfterPolishFailure();

    // Permissions.
    void requestPermissions();
    void accessibilityGranted();

    QCoro::Task<> startServices();

    Platform m_platform;
    Settings& m_settings;
    AppDelegateParts m_parts;
    HotkeyMonitor m_hotkey;
    std::unique_ptr<Timer> m_meterTimer;
    std::unique_ptr<Timer> m_permissionTimer;
    std::optional<QString> m_lastTranscript;
    bool m_isRecording = false;
    double m_recordingStarted = 0;
    bool m_hotkeyActive = false;
    QString m_typedWhileRecording;
};
