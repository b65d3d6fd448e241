#pragma once

class AccountPort;
class AccountStore;
class AuthSession;
class QObject;
class SettingsSyncPort;

// The long-lived objects the main window's models are built over.
struct MainWindowServices {
    AuthSession& auth;
    AccountStore& accountStore;
    AccountPort& account;
    SettingsSyncPort& sync;
    /// The sign-in form's model: the authentication client's flow, or a stand-in.
    QObject& signIn;
};
