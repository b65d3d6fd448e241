#pragma once

#include <qcorotask.h>
#include <QObject>
#include <optional>

#include "AuthUser.h"
#include "Result.h"

// The authentication client as the account store, the settings sync and the usage events
// see it: loaded or not, who is signed in, and sign-out.
class AuthSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// True once the client's environment and client state arrived.
    virtual bool isLoaded() const = 0;
    /// The current user, none when signed out.
    virtual std::optional<AuthUser> currentUser() const = 0;
    /// Signs the current session out; local state is signed out even when this fails.
    virtual QCoro::Task<Result<void>> signOut() = 0;

signals:
    void loadedChanged();
    /// The current user changed: signed in, signed out, or another user.
    void userChanged();
};
