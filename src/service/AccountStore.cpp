/*
 * Keeps the signed-in user's account record, whether it is loading and the last load error, and
 * notifies only on real changes. start waits for the authentication session to load and then runs
 * refresh, which fetches the record and keeps it only if the same user is still signed in.
 * Overlapping refreshes share a counter, so loading lasts until the last one ends.
 */
#include "AccountStore.h"

#include <QPointer>

#include "AuthSession.h"
#include "Backend.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace {

const QString publishableKeyName = QStringLiteral("VoxlinClerkPublishableKey");
constexpr int loadedChecks = 50;
constexpr double loadedCheckInterval = 0.1;

std::optional<QString> userID(const AuthSession& auth) {
    if (auto user = auth.currentUser()) {
        return user->id;
    }
    return std::nullopt;
}

}  // namespace

AccountStore::AccountStore(Backend& backend, AuthSession& auth, Clock& clock,
                           const BundleInfo& bundle, QObject* parent)
    : QObject(parent), m_backend(backend), m_auth(auth), m_clock(clock), m_bundle(bundle) {}

QString AccountStore::clerkPublishableKey() const {
    const QVariant value = m_bundle.value(publishableKeyName);
    // Only a string value counts; any other type in the information file reads as no key.
    const QString key = value.typeId() == QMetaType::QString ? value.toString() : QString();
    // The mutable flag limits the critical log to once per store, however often the key is read.
    if (key.isEmpty() && !m_reportedMissingKey) {
        m_reportedMissingKey = true;
        qCCritical(logGeneral).noquote()
            << QStringLiteral("Voxlin: the information file has no ") + publishableKeyName +
                   QStringLiteral("; sign-in cannot work until the package provides it");
    }
    return key;
}

QCoro::Task<> AccountStore::start() {
    QPointer<AccountStore> self(this);
    // 50 checks 0.1 s apart cap the wait near 5 s; refresh runs afterwards even if the session
    // never reports loaded.
    for (int i = 0; i < loadedChecks && !m_auth.isLoaded(); ++i) {
        co_await m_clock.sleep(loadedCheckInterval);
        if (!self) {
            co_return;
        }
    }
    co_await refresh();
}

QCoro::Task<> AccountStore::refresh() {
    const std::optional<QString> user = userID(m_auth);
    if (!user) {
        setAccount(std::nullopt);
        co_return;
    }
    QPointer<AccountStore> self(this);
    addLoad(1);
    Result<AccountRecord> loaded = co_await m_backend.account();
    if (!self) {
        co_return;
    }
    // A record that arrives after sign-out or a switch of user belongs to nobody here.
    if (userID(m_auth) == user) {
        if (loaded) {
            setAccount(*loaded);
            // Success clears an earlier error; a failure keeps the previous record in place.
            setError(std::nullopt);
        } else {
            setError(loaded.error().description);
        }
    }
    addLoad(-1);
}

QCoro::Task<> AccountStore::signOut() {
    QPointer<AccountStore> self(this);
    co_await m_auth.signOut();  // a failure there still signs out here
    if (!self) {
        co_return;
    }
    setAccount(std::nullopt);
    emit signedOut();
}

void AccountStore::setAccount(const std::optional<AccountRecord>& account) {
    // The e-mail address is the record's one member.
    const bool same = account.has_value() == m_account.has_value() &&
                      (!account || account->email == m_account->email);
    if (same) {
        return;
    }
    m_account = account;
    emit accountChanged();
}

void AccountStore::setError(const std::optional<QString>& error) {
    if (error == m_error) {
        return;
    }
    m_error = error;
    emit errorChanged();
}

void AccountStore::addLoad(int delta) {
    // Emits only when the count crosses zero: 0→1 and 1→0 notify, while 1→2 and 2→1 stay quiet.
    const bool was = isLoading();
    m_loads += delta;
    if (isLoading() != was) {
        emit isLoadingChanged();
    }
}
