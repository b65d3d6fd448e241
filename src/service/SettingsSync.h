#pragma once

#include <qcorotask.h>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "Result.h"
#include "SettingsSyncField.h"
#include "SettingsSyncPort.h"
#include "SettingsSynced.h"

class AuthSession;
class Backend;
class Clock;
class Settings;
class Timer;
class Workspace;

// Keeps the synchronised settings the same on every machine of the signed-in user. Local
// changes are remembered under "settingsSyncPending" until the service has them and win over
// the service's values meanwhile; otherwise the service's values win, and a setting the
// service lacks is filled from this machine. A machine's first sync for a user merges the
// three lists instead of replacing them.
class SettingsSync : public QObject, public SettingsSyncPort {
    Q_OBJECT
public:
    using Field = SettingsSyncField;
    using Synced = SettingsSynced;

    SettingsSync(Backend& backend, Settings& settings, AuthSession& auth, Clock& clock,
                 Workspace& workspace, QObject* parent = nullptr);
    ~SettingsSync() override;

    /// Watches the store, activation, wake, the signed-in user and an hourly timer, and
    /// starts a first run. Called once at launch.
    void start() override;
    /// One run of one or more passes. A call during a run only asks that run for one more
    /// pass. Failures are logged, never returned.
    QCoro::Task<> sync() override;

    /// True while a run is in progress.
    bool isSyncing() const { return m_isSyncing; }

private:
    void defaultsChanged();
    QCoro::Task<Result<void>> syncChanges();
    QCoro::Task<Result<void>> syncFirstTime(QString userID);
    void apply(const Synced& received, const QStringList& justSent);

    void becameActive();
    void userChanged();
    QStringList pending() const;
    void setPending(QStringList names);
    void addPending(const QStringList& names);

    Backend& m_backend;
    Settings& m_settings;
    AuthSession& m_auth;
    Clock& m_clock;
    Workspace& m_workspace;

    Synced m_known;
    bool m_isApplying = false;
    bool m_isSyncing = false;
    bool m_syncAgain = false;
    std::optional<double> m_lastSynced;  // none: never, as good as the distant past
    std::optional<QString> m_userID;     // the signed-in user as last seen
    std::unique_ptr<Timer> m_pushTimer;
    std::unique_ptr<Timer> m_wakeTimer;
    std::unique_ptr<Timer> m_timer;
};
