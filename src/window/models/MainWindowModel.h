#pragma once

#include <QObject>
#include <QVariantList>
#include <functional>
#include <optional>

class AccountPort;
class AuthSession;
class MainNavigation;
class SettingsSyncPort;

// The main window's gate and its reaction to the signed-in user: which root view shows
// (launch, sign-in, the sections), and on every change of user the landing page, the
// account record and the settings. Also the worded texts of the brand panel.
class MainWindowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Gate gate READ gate NOTIFY gateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY gateChanged)
    Q_PROPERTY(QString welcome READ welcome CONSTANT)
    Q_PROPERTY(QString tagline READ tagline CONSTANT)
    /// The brand panel's feature rows: {icon, title, detail, place}.
    Q_PROPERTY(QVariantList features READ features CONSTANT)

public:
    enum class Gate { Loading, SignedOut, SignedIn };
    Q_ENUM(Gate)

    /// Takes the current user as it is now; only later changes count.
    MainWindowModel(AuthSession& auth, MainNavigation& navigation, AccountPort& account,
                    SettingsSyncPort& sync, QObject* parent = nullptr);

    Gate gate() const { return m_gate; }
    bool signedIn() const { return m_gate == Gate::SignedIn; }

    /// Called by the sign-in screen each time it appears.
    Q_INVOKABLE void signInScreenAppeared();

    static QString welcome();
    static QString tagline();
    static QVariantList features();

signals:
    /// A user signed in (or another one), for the usage events.
    void userAppeared();
    /// The sign-in screen appeared, for the usage events.
    void signInScreenShown();
    void gateChanged();

private:
    void update();
    void userChanged();

    AuthSession& m_auth;
    MainNavigation& m_navigation;
    AccountPort& m_account;
    SettingsSyncPort& m_sync;
    Gate m_gate = Gate::Loading;
    std::optional<QString> m_userId;
};
