#pragma once

#include <qcorotask.h>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "AccountRecord.h"

class AuthSession;
class Backend;
class BundleInfo;
class Clock;

// What the application knows about the signed-in user's account at the service: the record,
// whether it is loading and the last loading error. Views redraw from its properties, which
// notify only on a real change. Also signs the user out.
class AccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY accountChanged)
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    AccountStore(Backend& backend, AuthSession& auth, Clock& clock, const BundleInfo& bundle,
                 QObject* parent = nullptr);

    /// The last record received, none before the first load and after sign-out.
    std::optional<AccountRecord> account() const { return m_account; }
    bool hasAccount() const { return m_account.has_value(); }
    /// The account's e-mail address, empty without an account.
    QString email() const { return m_account ? m_account->email : QString(); }
    /// The description of the last failed load, none once a load succeeds.
    std::optional<QString> error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    /// The error's description, empty without an error.
    QString errorText() const { return m_error.value_or(QString()); }
    /// True while a load is in progress.
    bool isLoading() const { return m_loads > 0; }

    /// The authentication client's publishable key from the information file; empty (and
    /// said once in the log) when the package lacks it.
    QString clerkPublishableKey() const;

    /// Waits up to 5 s for the authentication client to load, then loads the record.
    QCoro::Task<> start();
    /// Loads the record of the signed-in user; forgets it when nobody is signed in. Failures
    /// land in error(), never with the caller.
    QCoro::Task<> refresh();
    /// Signs out at the authentication client (its failure does not stop the local
    /// sign-out), forgets the record and the queued usage events.
    QCoro::Task<> signOut();

signals:
    /// Signed out: the queued usage events are the old user's.
    void signedOut();
    void accountChanged();
    void errorChanged();
    void isLoadingChanged();

private:
    void setAccount(const std::optional<AccountRecord>& account);
    void setError(const std::optional<QString>& error);
    void addLoad(int delta);

    Backend& m_backend;
    AuthSession& m_auth;
    Clock& m_clock;
    const BundleInfo& m_bundle;
    std::optional<AccountRecord> m_account;
    std::optional<QString> m_error;
    int m_loads = 0;  // overlapping loads: loading until the last one ends
    mutable bool m_reportedMissingKey = false;
};
