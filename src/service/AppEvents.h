#pragma once

#include <qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <memory>

#include "AppEventsState.h"
#include "Error.h"
#include "UsageEventsPort.h"
#include "platform/AudioInput.h"
#include "platform/Timer.h"

class Accessibility;
class AuthSession;
class Backend;
class BundleInfo;
class Clock;
class Paths;

// Records onboarding and failure events into a queue kept in a file, and sends the queue to
// the service in batches: at most 50 events, at most one batch per 240 seconds, and only
// while a user is signed in. The same file keeps the onboarding flags and counters that
// decide which one-time events are still due. Main thread only.
class AppEvents : public QObject, public UsageEventsPort {
    Q_OBJECT
public:
    /// Reads the state file; a missing or damaged one gives a fresh state (isFirstRun).
    AppEvents(Backend& backend, AuthSession& auth, Clock& clock, Accessibility& accessibility,
              AudioInput& audio, const BundleInfo& bundle, const Paths& paths,
              QObject* parent = nullptr);
    ~AppEvents() override;

    /// Counts the launch; at the first run, permissions already given count as recorded.
    void launched() override;
    /// Sends now and every 300 seconds.
    void start() override;
    /// Records the microphone and Accessibility permissions the first time they are found.
    void checkPermissions() override;
    /// Appends an event (the oldest fall out beyond 200) and saves.
    void record(AppEventName name, const AppEventProperties& properties,
                const QDateTime& at) override;

    /// A guide drag of the application icon ended; recorded at the time it started.
    void dragEnded(bool accepted);
    /// A user is now signed in: records "app signed in" after the sign-in screen, and sends.
    void userAppeared();
    /// The properties that describe why a transcription failed.
    static AppEventProperties reason(const Error& error);
    /// "granted", "not_asked" or "denied".
    static QString microphoneStatus(AudioInput::Authorization authorization);

    /// Sign-out: drops every queued event and saves at once.
    void forgetQueuedEvents();
    /// The sign-in screen was shown; the next sign-in is recorded.
    void setSignInScreenShown();
    /// A guide drag of the application icon started: notes the time and counts it.
    void dragStarted();
    /// The guide is shown: the first time in this launch it is recorded.
    void guideShown();
    /// The guide's reset action was used.
    void resetUsed();
    /// A dictation was typed: the first one ever is recorded.
    void dictationTyped(bool promptMode) override;

    /// The state as it is stored.
    const AppEventsState& state() const { return m_state; }
    /// True when no saved state could be read at creation.
    bool isFirstRun() const { return m_isFirstRun; }
    /// True while a batch is on its way.
    bool isSending() const { return m_isSending; }
    bool guideShownThisLaunch() const { return m_guideShownThisLaunch; }
    /// The state file.
    QString filePath() const { return m_path; }

private:
    QCoro::Task<> send();
    void save();
    double nowSeconds() const;
    double secondsSinceFirstLaunch() const;
    AudioInput::Authorization microphone() const;

    Backend& m_backend;
    AuthSession& m_auth;
    Clock& m_clock;
    Accessibility& m_accessibility;
    AudioInput& m_audio;
    QString m_path;

    AppEventsState m_state;
    bool m_isFirstRun = false;
    std::unique_ptr<Timer> m_timer;
    bool m_isSending = false;
    bool m_guideShownThisLaunch = false;
    QDateTime m_dragStartedAt;
    bool m_signInScreenShown = false;
};
