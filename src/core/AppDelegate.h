#pragma once

#include <qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "AppDelegateParts.h"
#include "DictationState.h"
#include "HotkeyMonitor.h"
#include "InsertionGate.h"
#include "PendingRecordings.h"
#include "PendingRetry.h"
#include "Recording.h"
#include "platform/Platform.h"
#include "platform/RunningApplication.h"
#include "platform/Subscription.h"
#include "ports/StatusMenuPort.h"
#include "service/Error.h"

class Settings;
class Timer;

// The application controller: turns the hotkey gestures into recordings, runs each finished
// recording through transcription, rewriting and insertion, keeps the ones that could not be
// transcribed for a later try, and wires the polisher, the permissions and the start-up.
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

    /// Transcribes the saved recordings, oldest first, onto the clipboard. A manual run
    /// reports on the pill and tries even while offline; an automatic one stays silent.
    void retryPending(bool manual) { m_retry.retry(manual); }
    /// The tray menu's action for saved recordings.
    void retryPendingFromMenu() { retryPending(true); }

    /// Builds the main menu.
    void setUpMainMenu();
    /// Builds the tray item with its icon and menu.
    void setUpMenu();
    /// Shows whether the hotkeys work and whether (and in which mode) a recording runs:
    /// "mic.fill" while recording, red or blue in prompt mode; else "mic" or "mic.slash".
    void setIcon(bool recording, bool promptMode);
    /// Runs before every opening of the tray menu: brings the saved-recordings item and the
    /// item for the frontmost application or website up to date.
    void menuWillOpen();
    /// Puts the last inserted or polished text on the clipboard; nothing when there is none.
    void copyLast();
    /// Quits and starts the application again half a second later; quits even when the new
    /// instance cannot be started.
    void restart();
    /// Ends the application.
    void quit();
    /// Shows the main window on its default page.
    void openMainWindow();
    /// Shows the main window on the dictation page.
    void openSettings();
    /// Controls for key bindings and scripts. Start records as an Alt hold does (nothing while
    /// a recording or a polish runs); stop finishes the recording as letting go does; cancel
    /// drops it as Esc does; toggle starts when nothing records, else stops.
    void startDictation();
    void stopDictation();
    void cancelDictation();
    void toggleDictation();
    DictationState state() const { return m_state; }

    /// Arms the access guide and opens the desktop's accessibility settings.
    void fixAccessibility();
    /// Asks for microphone access, or opens the desktop's microphone settings once the user
    /// has decided.
    void fixMicrophone();
    /// Turns the hotkeys off in the application or website the tray item names, or on again
    /// when they are off there.
    void toggleDisabledInFrontApp();

    /// True for the application ids of the browsers whose page the hotkey monitor's
    /// frontmostSiteHost can find.
    std::function<bool(const QString&)> isBrowser;

    /// The hotkey monitor, whose frontmostSiteHost the composition root sets.
    HotkeyMonitor& hotkey() { return m_hotkey; }
    bool isRecording() const { return m_isRecording; }
    bool hotkeyActive() const { return m_hotkeyActive; }
    std::optional<QString> lastTranscript() const { return m_lastTranscript; }
    /// True while saved recordings are being transcribed.
    bool isRetryingPending() const { return m_retry.isRetrying(); }
    /// What the network path last said; true until it says otherwise.
    bool isOnline() const { return m_retry.isOnline(); }
    /// The folder of recordings saved for a later try.
    const PendingRecordings& pendingRecordings() const { return m_retry.recordings(); }

signals:
    void stateChanged(DictationState state);
    /// An application came to the front, or was in front at launch: ready it for finding
    /// its caret.
    void applicationToPrepare(const RunningApplication& application);
    /// The user needs the guide to granting accessibility access.
    void accessibilityGuideWanted();
    /// While accessibility access is missing, attempts to dictate are to be noticed.
    void watchBlockedDictations(bool on);

private:
    void updateState();

    // Recording lifecycle.
    void startRecording(bool promptMode);
    void cancelRecording();
    void setPromptMode(bool on);
    std::optional<Recording> stopRecorder();
    /// Turns the recordings an earlier run left behind into saved ones.
    void recoverRecordings();
    void recordingWriteFailed(const QString& reason);
    void insertTyped();
    void playSound(const QString& name);

    // The dictation pipeline.
    /// What a pipeline task keeps of the settings at the release of the hotkey.
    struct DictationSettings {
        QString language;
        QStringList terms;
        QString model;
        bool cleanup = false;
    };
    void finishRecording(bool promptMode);
    void reportEmpty(const Recording& recording);
    /// serial: the recording's number, which decides whether the pipeline still owns the pill;
    /// target: the window focused when the hold ended, the only one the text may go to.
    QCoro::Task<> runPipeline(Recording recording, QString typed, bool promptMode,
                              DictationSettings snapshot, quint64 serial, InsertionTarget target);
    void saveForLater(const Recording& recording, bool promptMode, const QString& typed,
                      const Error& error, quint64 serial, const InsertionTarget& target);
    bool ownsPill(quint64 serial) const;
    void hidePill(quint64 serial);
    void showPipelineMessage(quint64 serial, const QString& message);
    static QString combine(const QString& typed, const QString& dictated);

    // Polisher wiring.
    void setUpPolisher();
    bool canPolish();
    /// After the service refused the sign-in: reloads the account and opens the page where
    /// the user can fix it.
    QCoro::Task<> refreshAndShowAccount();

    // Permissions.
    void requestPermissions();
    void accessibilityGranted();

    // Menus and exceptions.
    void perform(MenuAction action);
    void prepareDisableItem();
    /// What the tray item for the frontmost application or website toggles.
    struct DisableTarget {
        enum class Kind { app, site } kind;
        QString value;
        bool disabled = false;
    };

    QCoro::Task<> startServices();

    Platform m_platform;
    Settings& m_settings;
    AppDelegateParts m_parts;
    HotkeyMonitor m_hotkey;
    InsertionGate m_insertions;
    std::unique_ptr<Timer> m_meterTimer;
    // The recording's longest length: a notice shortly before, and its end.
    std::unique_ptr<Timer> m_limitNotice;
    std::unique_ptr<Timer> m_limitEnd;
    std::unique_ptr<Timer> m_permissionTimer;
    std::optional<QString> m_lastTranscript;
    bool m_isRecording = false;
    /// The mode of the recording in progress.
    bool m_recordingPromptMode = false;
    double m_recordingStarted = 0;
    bool m_hotkeyActive = false;
    QString m_typedWhileRecording;
    /// Finished recordings whose text has not landed yet.
    int m_pipelines = 0;
    /// Counts the recordings started; a pipeline owns the pill only while its recording is
    /// the newest one.
    quint64 m_recordingSerial = 0;
    DictationState m_state = DictationState::idle;
    PendingRetry m_retry;
    std::optional<DisableTarget> m_disableTarget;
};
