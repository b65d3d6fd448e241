#pragma once

#include <qcorotask.h>
#include <QString>

// The signed-in account and the authentication client.
class AccountPort {
public:
    virtual ~AccountPort() = default;
    /// Configures the authentication client.
    virtual void configure(const QString& publishableKey, const QString& bundleIdentifier) = 0;
    /// Loads the client and the account.
    virtual QCoro::Task<> start() = 0;
    /// Reloads the account record.
    virtual QCoro::Task<> refresh() = 0;
    /// True when the authentication client reports a current user.
    virtual bool isSignedIn() const = 0;
};
