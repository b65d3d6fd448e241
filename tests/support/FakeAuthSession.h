#pragma once

#include <optional>

#include "service/AuthSession.h"
#include "service/SessionTokenSource.h"

// An authentication client the test drives: loaded or not, who is signed in, whether
// sign-out fails. It also hands the service client a token per user ("token-" + the id),
// so a test can tell whose requests reached the service.
class FakeAuthSession : public AuthSession, public SessionTokenSource {
    Q_OBJECT
public:
    /// Starts loaded with the given user, or signed out.
    explicit FakeAuthSession(std::optional<AuthUser> user = std::nullopt);

    /// A user with this id and a matching e-mail address.
    static AuthUser user(const QString& id);

    bool isLoaded() const override { return m_loaded; }
    std::optional<AuthUser> currentUser() const override { return m_user; }
    /// Signs out locally; answers signOutError when one is set.
    QCoro::Task<Result<void>> signOut() override;

    bool hasCurrentUser() const override { return m_user.has_value(); }
    QCoro::Task<Result<std::optional<QString>>> sessionToken(double expirationBuffer) override;

    /// Changes the loaded flag and announces it.
    void setLoaded(bool loaded);
    /// Changes the user (none: signed out) and announces it.
    void setUser(std::optional<AuthUser> user);

    /// When set, signOut fails with it (after signing out locally).
    std::optional<Error> signOutError;
    /// How many times signOut was called.
    int signOutCalls = 0;

private:
    bool m_loaded = true;
    std::optional<AuthUser> m_user;
};
