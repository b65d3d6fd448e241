#pragma once

#include <QObject>
#include <QString>

#include "window/models/Profile.h"

class AccountStore;

// The account page: who is signed in, the shared store's loading and error states, and
// sign-out behind a confirmation.
class AccountPageModel : public QObject {
    Q_OBJECT
    /// The name, else the e-mail address, else "Signed in".
    Q_PROPERTY(QString title READ title NOTIFY identityChanged)
    /// The e-mail address under the name; empty unless both exist.
    Q_PROPERTY(QString detail READ detail NOTIFY identityChanged)
    Q_PROPERTY(Profile* profile READ profile CONSTANT)
    Q_PROPERTY(bool showsError READ showsError NOTIFY statesChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statesChanged)
    /// No record yet, and a load runs or nothing failed.
    Q_PROPERTY(bool showsLoading READ showsLoading NOTIFY statesChanged)
    Q_PROPERTY(bool confirmSignOut READ confirmSignOut NOTIFY confirmSignOutChanged)

public:
    AccountPageModel(AccountStore& store, Profile& profile, QObject* parent = nullptr);

    QString title() const;
    QString detail() const;
    Profile* profile() const { return &m_profile; }
    bool showsError() const;
    QString errorText() const;
    bool showsLoading() const;
    bool confirmSignOut() const { return m_confirmSignOut; }

    /// The page came on screen: loads the record.
    Q_INVOKABLE void appeared();
    /// "Try again" after a failed load.
    Q_INVOKABLE void tryAgain();
    /// "Sign out": asks first.
    Q_INVOKABLE void requestSignOut();
    /// The confirmation's "Sign Out".
    Q_INVOKABLE void signOut();
    /// The confirmation was dismissed.
    Q_INVOKABLE void cancelSignOut();

signals:
    void identityChanged();
    void statesChanged();
    void confirmSignOutChanged();

private:
    void setConfirmSignOut(bool confirm);

    AccountStore& m_store;
    Profile& m_profile;
    bool m_confirmSignOut = false;
};
