#pragma once

#include "service/AccountPort.h"

class AccountStore;
class AuthClient;

// The account as the controller sees it: the authentication client for sign-in state and
// configuration, the account store for the record.
class AccountSession : public AccountPort {
public:
    AccountSession(AuthClient& auth, AccountStore& store) : m_auth(auth), m_store(store) {}

    void configure(const QString& publishableKey, const QString& bundleIdentifier) override;
    QCoro::Task<> start() override;
    QCoro::Task<> refresh() override;
    bool isSignedIn() const override;

private:
    AuthClient& m_auth;
    AccountStore& m_store;
};
