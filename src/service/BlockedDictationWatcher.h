#pragma once

#include <QObject>
#include <memory>

#include "platform/InputEvent.h"
#include "platform/Subscription.h"
#include "platform/Timer.h"

class Accessibility;
class AudioInput;
class AuthSession;
class Clock;
class EventMonitor;
class Settings;
class UsageEventsPort;

// While Accessibility access is missing, notices the user holding Alt alone in this
// application's own windows for the hold delay and records "dictation blocked", so that the
// service learns that someone tried to dictate without the permission. Main thread only.
class BlockedDictationWatcher : public QObject {
    Q_OBJECT
public:
    BlockedDictationWatcher(Clock& clock, EventMonitor& events, const Settings& settings,
                            AuthSession& auth, Accessibility& accessibility, AudioInput& audio,
                            UsageEventsPort& usageEvents, QObject* parent = nullptr);

    /// Installs the monitor of this application's windows, unless one is installed.
    void start();
    /// Removes the monitor and cancels a running hold.
    void stop();
    /// True while the monitor is installed.
    bool isRunning() const { return m_monitor.isActive(); }

private:
    void handle(const InputEvent& event);
    void holdLasted();

    Clock& m_clock;
    EventMonitor& m_events;
    const Settings& m_settings;
    AuthSession& m_auth;
    Accessibility& m_accessibility;
    AudioInput& m_audio;
    UsageEventsPort& m_usageEvents;

    Subscription m_monitor;
    std::unique_ptr<Timer> m_timer;
    bool m_optionDown = false;
};
