/*
 * Keeps the SettingsSynced record the same between this machine and the Backend. start() connects
 * store changes, activation, wake, user changes and a repeating timer to sync(). A run loops
 * through passes while m_syncAgain is set. Local edits are found by diffing against m_known and
 * stored by field name under "settingsSyncPending", so they outlast a restart. A pass either
 * pushes the pending fields or pulls, and apply() merges the reply field by field. The first pass
 * for a user pulls instead, and on a machine that has never synced it merges the three lists.
 */
#include "SettingsSync.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include "AuthSession.h"
#include "Backend.h"
#include "Settings.h"
#include "UserDefaults.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

namespace {

// Times are in seconds: the push debounce, the age after which activation re-syncs, the delay
// after wake, and the hourly pull.
constexpr double pushDelay = 1.5;
constexpr double staleAfter = 60;
constexpr double wakeDelay = 5;
constexpr double pullInterval = 3600;
constexpr int vocabularyLimit = 100;

// The service's entries, then the local ones it lacks (ignoring case), at most 100.
QStringList mergedVocabulary(const QStringList& service, const QStringList& local) {
    // The service's entries come first, so their order and spelling win. Service ["API"] and local
    // ["api","Qt"] give ["API","Qt"]. The cap applies after merging, so local entries are the ones
    // cut.
    QStringList merged = service;
    QSet<QString> seen;
    for (const QString& entry : service) {
        seen.insert(entry.toLower());
    }
    for (const QString& entry : local) {
        const QString folded = entry.toLower();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            merged << entry;
        }
    }
    return merged.mid(0, vocabularyLimit);
}

// The service's entries, then the local ones not already there.
QStringList mergedList(const QStringList& service, const QStringList& local) {
    // The comparison here is exact and case-sensitive, and no cap applies.
    QStringList merged = service;
    for (const QString& entry : local) {
        if (!merged.contains(entry)) {
            merged << entry;
        }
    }
    return merged;
}

}  // namespace

SettingsSync::SettingsSync(Backend& backend, Settings& settings, AuthSession& auth, Clock& clock,
                           Workspace& workspace, QObject* parent)
    : QObject(parent),
      m_backend(backend),
      m_settings(settings),
      m_auth(auth),
      m_clock(clock),
      m_workspace(workspace),
      m_known(settings.synced()) {}

SettingsSync::~SettingsSync() = default;

void SettingsSync::start() {
    // The baseline is refreshed so that later diffs are made against the values at start.
    m_known = m_settings.synced();
    if (auto user = m_auth.currentUser()) {
        m_userID = user->id;
    }
    connect(&m_settings.defaults(), &UserDefaults::changed, this, &SettingsSync::defaultsChanged);
    connect(&m_workspace, &Workspace::becameActive, this, &SettingsSync::becameActive);
    connect(&m_workspace, &Workspace::didWake, this,
            [this] { m_wakeTimer = m_clock.singleShot(wakeDelay, this, [this] { sync(); }); });
    connect(&m_auth, &AuthSession::userChanged, this, &SettingsSync::userChanged);
    m_timer = m_clock.repeating(pullInterval, this, [this] { sync(); });
    sync();
}

QCoro::Task<> SettingsSync::sync() {
    // A call during a run returns at once and only sets m_syncAgain; the running loop then makes
    // one more pass.
    if (m_isSyncing) {
        m_syncAgain = true;
        co_return;
    }
    m_isSyncing = true;
    m_syncAgain = false;
    // After each co_await the pointer shows whether this object was destroyed. If it was, the run
    // stops without touching members.
    QPointer<SettingsSync> self(this);
    for (;;) {
        const std::optional<AuthUser> user = m_auth.currentUser();
        if (!user) {
            break;
        }
        // A stored synced-user id that is missing or belongs to someone else sends this pass down
        // the first-time path.
        const bool known =
            m_settings.defaults().string(SettingsKey::settingsSyncedUser) == user->id;
        Result<void> result;
        if (known) {
            result = co_await syncChanges();
        } else {
            result = co_await syncFirstTime(user->id);
        }
        if (!self) {
            co_return;
        }
        // On failure the run ends and m_lastSynced stays unchanged, so activation retries once the
        // data is stale. Pending names remain stored for the next run.
        if (!result) {
            qCWarning(logGeneral).noquote()
                << QStringLiteral("Voxlin: settings sync failed: ") + result.error().description;
            break;
        }
        m_lastSynced = m_clock.now();
        if (!m_syncAgain) {
            break;
        }
        m_syncAgain = false;
    }
    m_isSyncing = false;
}

void SettingsSync::defaultsChanged() {
    // apply() writes to the store too, which raises this signal; the flag keeps those writes from
    // being counted as local edits.
    if (m_isApplying) {
        return;
    }
    const Synced current = m_settings.synced();
    // Example: the user toggles playSounds. differing returns ["playSounds"], that name is added
    // to pending, and m_known moves forward so the next edit is diffed against this state.
    const QStringList changed = Field::differing(current, m_known);
    m_known = current;
    if (changed.isEmpty()) {
        return;
    }
    addPending(changed);
    // A burst of changes (a slider, typing) goes out once, after the last of them.
    m_pushTimer = m_clock.singleShot(pushDelay, this, [this] { sync(); });
}

QCoro::Task<Result<void>> SettingsSync::syncChanges() {
    QPointer<SettingsSync> self(this);
    // This is a snapshot: names added while the save is in flight are not in it.
    const QStringList sent = pending();
    if (sent.isEmpty()) {
        Result<Synced> pulled = co_await m_backend.settings();
        if (!self || !pulled) {
            co_return self ? pulled.error() : Error::cancelled();
        }
        // With no justSent, any field the service lacks is queued as missing and sent in another
        // pass.
        apply(*pulled, {});
        co_return Result<void>();
    }

    // Only the fields in the snapshot are present in the patch; the rest stay absent.
    Synced patch;
    const Synced local = m_settings.synced();
    for (const Field& field : Field::all()) {
        if (sent.contains(field.name)) {
            field.copy(patch, local);
        }
    }
    Result<Synced> saved = co_await m_backend.save(patch);
    if (!self || !saved) {
        co_return self ? saved.error() : Error::cancelled();
    }
    // Fields edited again while the request was on its way stay pending.
    const Synced current = m_settings.synced();
    const QStringList pendingNow = pending();
    QStringList still;
    for (const Field& field : Field::all()) {
        // A field that became pending during the request is absent from patch, so it differs from
        // the current value and also stays pending.
        if (pendingNow.contains(field.name) && field.differs(current, patch)) {
            still << field.name;
        }
    }
    setPending(still);
    // Fields in sent that the reply omits are not queued again as missing.
    apply(*saved, sent);
    co_return Result<void>();
}

QCoro::Task<Result<void>> SettingsSync::syncFirstTime(QString userID) {
    QPointer<SettingsSync> self(this);
    // Changes made before this user's first sync are not pushed as changes.
    setPending({});
    Result<Synced> pulled = co_await m_backend.settings();
    if (!self || !pulled) {
        co_return self ? pulled.error() : Error::cancelled();
    }
    const Synced& service = *pulled;
    Synced merged = service;
    UserDefaults& defaults = m_settings.defaults();
    // Only a machine that never synced brings its lists along; another user's lists stay
    // behind.
    if (!defaults.contains(SettingsKey::settingsSyncedUser)) {
        const Synced local = m_settings.synced();
        merged.vocabulary =
            mergedVocabulary(service.vocabulary.value_or(QStringList()), *local.vocabulary);
        merged.disabledApps =
            mergedList(service.disabledApps.value_or(QStringList()), *local.disabledApps);
        merged.disabledSites =
            mergedList(service.disabledSites.value_or(QStringList()), *local.disabledSites);
    }
    apply(merged, {});
    // merged starts as the service record, so only the three lists can differ here. Those that
    // grew are queued and pushed by the extra pass.
    const QStringList grown = Field::differing(merged, service);
    if (!grown.isEmpty()) {
        addPending(grown);
        m_syncAgain = true;
    }
    // The user is marked only after a successful pull and apply, so a failed first sync runs as a
    // first sync again.
    defaults.setValue(SettingsKey::settingsSyncedUser, userID);
    co_return Result<void>();
}

void SettingsSync::apply(const Synced& received, const QStringList& justSent) {
    // For each of the nine fields: a pending field keeps the local value; a field present in the
    // reply takes the reply's value; a field absent from the reply that was not just sent is
    // queued so this machine's value is pushed.
    const Synced stored = m_settings.synced();
    Synced local = stored;
    const QStringList pendingNow = pending();
    QStringList missing;
    for (const Field& field : Field::all()) {
        if (pendingNow.contains(field.name)) {
            continue;  // the local change wins and is still to be sent
        }
        if (field.isSet(received)) {
            field.copy(local, received);
        } else if (!justSent.contains(field.name)) {
            missing << field.name;  // the service lacks it: send ours
        }
    }
    // The store is written only when something changed, and setSynced skips fields absent in
    // local, such as an unset languageCode.
    if (local != stored) {
        m_isApplying = true;
        m_settings.setSynced(local);
        m_isApplying = false;
        // What was just written is the service's, not a local change.
        m_known = m_settings.synced();
    }
    if (!missing.isEmpty()) {
        addPending(missing);
        m_syncAgain = true;
    }
}

void SettingsSync::becameActive() {
    // Example: the last success was at 100 and now is 161. The difference of 61 exceeds 60, so a
    // run starts; if no run has ever succeeded, one starts at once.
    if (!m_isSyncing && (!m_lastSynced || m_clock.now() - *m_lastSynced > staleAfter)) {
        sync();
    }
}

void SettingsSync::userChanged() {
    std::optional<QString> id;
    if (auto user = m_auth.currentUser()) {
        id = user->id;
    }
    // Repeated signals for the same id, including none to none, are ignored. After sign-out,
    // sync() finds no user and ends its run at once.
    if (id == m_userID) {
        return;
    }
    m_userID = id;
    sync();
}

QStringList SettingsSync::pending() const {
    QStringList names;
    // A missing key reads as an empty array; elements that are not strings are ignored.
    const QJsonArray stored =
        m_settings.defaults().object(SettingsKey::settingsSyncPending).toArray();
    for (const QJsonValue& name : stored) {
        if (name.isString()) {
            names << name.toString();
        }
    }
    return names;
}

void SettingsSync::setPending(QStringList names) {
    // Sorting and removing duplicates make addPending idempotent: adding a name twice stores it
    // once.
    names.sort();
    names.removeDuplicates();
    m_settings.defaults().setValue(SettingsKey::settingsSyncPending,
                                   QJsonArray::fromStringList(names));
}

void SettingsSync::addPending(const QStringList& names) {
    setPending(pending() + names);
}
