#pragma once

class AccountPort;
class AccountStore;
class AppEvents;
class AuthClient;
class SettingsSyncPort;

// The long-lived objects the main window's models are built over.
struct MainWindowServices {
    AuthClient& auth;
    AccountStore& accountStore;
    AccountPort& account;
    SettingsSyncPort& sync;
    AppEvents& events;
};
