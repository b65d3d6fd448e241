#pragma once

#include <optional>

#include "service/AuthSession.h"
#include "service/SessionTokenSource.h"

// The sign-in client of the offline views: loading, signed out or signed in as a made-up
// user, switched at will; no network.
class OfflineSession : public AuthSession, public SessionTokenSource {
    Q_OBJECT
public:
    using AuthSession::AuthSession;

    /// The user the offline views sign in.
    static AuthUser sampleUser();

    bool isLoaded() const override { return m_loaded; }
    std::optional<AuthUser> currentUser() const override { return m_user; }
    QCoro::Task<Result<void>> signOut() override;
    bool hasCurrentUser() const override { return m_user.has_value(); }
    QCoro::Task<Result<std::optional<QString>>> sessionToken(double expirationBuffer) override;

    void setLoaded(bool loaded);
    void setUser(std::optional<AuthUser> user);

private:
    bool m_loaded = false;
    std::optional<AuthUser> m_user;
};
