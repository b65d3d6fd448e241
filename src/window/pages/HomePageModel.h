#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

#include "TryItCardModel.h"
#include "platform/AudioInput.h"

class Accessibility;
class AccountStore;
class Clock;
class PendingRecordings;
class Profile;
class Timer;

// The home page: the greeting, whether dictation is ready, the two permissions it needs, the
// saved recordings waiting for a try, the demonstration card and the account's loading error.
// It only reads state owned elsewhere and asks others to act.
class HomePageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
    Q_PROPERTY(bool hasAccessibility READ hasAccessibility NOTIFY permissionsChanged)
    Q_PROPERTY(bool microphoneAuthorized READ microphoneAuthorized NOTIFY permissionsChanged)
    Q_PROPERTY(QString microphoneAction READ microphoneAction NOTIFY permissionsChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY permissionsChanged)
    Q_PROPERTY(int pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY pendingChanged)
    Q_PROPERTY(int failed READ failed NOTIFY pendingChanged)
    Q_PROPERTY(QString failedNote READ failedNote NOTIFY pendingChanged)
    Q_PROPERTY(bool demoPrompt READ demoPrompt WRITE setDemoPrompt NOTIFY demoPromptChanged)
    Q_PROPERTY(TryItCardModel* tryIt READ tryIt CONSTANT)
    Q_PROPERTY(bool showsAccountError READ showsAccountError NOTIFY accountErrorChanged)
    Q_PROPERTY(QString accountError READ accountError NOTIFY accountErrorChanged)
    // Texts that name keys or the desktop, in this desktop's words.
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString accessibilitySubtitle READ accessibilitySubtitle CONSTANT)
    Q_PROPERTY(QString microphoneSubtitle READ microphoneSubtitle CONSTANT)
    Q_PROPERTY(QString tryItText READ tryItText CONSTANT)
    Q_PROPERTY(QVariantList shortcuts READ shortcuts CONSTANT)

public:
    /// clock: the refresh loop, the demonstration and the greeting's hour; accessibility and
    /// audio: the permissions' answers; pending: the saved recordings; store: the account
    /// record and its loading error; profile: the first name.
    HomePageModel(Clock& clock, Accessibility& accessibility, AudioInput& audio,
                  const PendingRecordings& pending, AccountStore& store, Profile& profile,
                  QObject* parent = nullptr);
    ~HomePageModel() override;

    /// "Good morning", "Good afternoon" or "Good evening" by the local hour, then ", " and the
    /// first name when there is one.
    QString greeting() const { return m_greeting; }
    bool hasAccessibility() const { return m_hasAccessibility; }
    bool microphoneAuthorized() const;
    /// "Allow" while the user has not decided, else "Open Settings".
    QString microphoneAction() const;
    bool ready() const { return m_hasAccessibility && microphoneAuthorized(); }
    int pending() const { return m_pending; }
    /// "1 recording is waiting" or "<n> recordings are waiting".
    QString pendingTitle() const;
    /// The saved recordings set aside because the service refused them for good.
    int failed() const { return m_failed; }
    /// Says how many were set aside and where they are kept; empty when none.
    QString failedNote() const;
    bool demoPrompt() const { return m_tryIt.promptMode(); }
    /// The pointer over the prompt tile previews prompt mode in the demonstration.
    void setDemoPrompt(bool on);
    TryItCardModel* tryIt() { return &m_tryIt; }
    /// True when no account record is held and loading it failed.
    bool showsAccountError() const;
    QString accountError() const;

    QString subtitle() const;
    QString accessibilitySubtitle() const;
    QString microphoneSubtitle() const;
    QString tryItText() const;
    /// The shortcut tiles, each {keys: [..], title, text, tint, place, previewsPrompt}, two
    /// rows of 3 and 2; hovering the one that previews the prompt sets demoPrompt.
    QVariantList shortcuts() const;

    /// The page came on screen: fresh state, the refresh loop and the demonstration start.
    Q_INVOKABLE void appear();
    /// The page left the screen: both loops stop.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void fixAccessibility();
    Q_INVOKABLE void fixMicrophone();
    /// Asks the controller to transcribe the saved recordings now.
    Q_INVOKABLE void transcribeNow();
    /// Loads the account record again.
    Q_INVOKABLE void retryAccount();

signals:
    void greetingChanged();
    void permissionsChanged();
    void pendingChanged();
    void demoPromptChanged();
    void accountErrorChanged();
    /// The accessibility row's button: arm the access guide, open the desktop's settings.
    void fixAccessibilityRequested();
    /// The microphone row's button: ask for the microphone, or open the desktop's settings.
    void fixMicrophoneRequested();
    /// "Transcribe now" on the saved recordings.
    void transcribeNowRequested();

private:
    void refresh();
    void updateGreeting();

    Clock& m_clock;
    Accessibility& m_accessibility;
    AudioInput& m_audio;
    const PendingRecordings& m_pendingRecordings;
    AccountStore& m_store;
    Profile& m_profile;
    TryItCardModel m_tryIt;
    std::unique_ptr<Timer> m_refreshTimer;
    bool m_hasAccessibility = false;
    AudioInput::Authorization m_microphone = AudioInput::Authorization::NotDetermined;
    int m_pending = 0;
    int m_failed = 0;
    QString m_greeting;
};
