#pragma once

#include <qcorotask.h>
#include <QString>
#include <optional>

#include "Result.h"

// The authentication client as the service client sees it.
class SessionTokenSource {
public:
    virtual ~SessionTokenSource() = default;
    /// True when a user is signed in.
    virtual bool hasCurrentUser() const = 0;
    /// A session token valid for at least expirationBuffer more seconds, from the cache
    /// when it has one; none when the client has no session.
    virtual QCoro::Task<Result<std::optional<QString>>> sessionToken(double expirationBuffer) = 0;
};
