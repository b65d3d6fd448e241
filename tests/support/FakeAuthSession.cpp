/*
 * Implements the scripted authentication client. signOut counts its calls and clears the user
 * before returning any scripted error. sessionToken derives a token from the current user's id.
 * The setters emit their signal only when the value actually changes.
 */
#include "FakeAuthSession.h"

FakeAuthSession::FakeAuthSession(std::optional<AuthUser> user) : m_user(std::move(user)) {}

AuthUser FakeAuthSession::user(const QString& id) {
    AuthUser user;
    user.id = id;
    user.primaryEmail = id + QStringLiteral("@example.com");
    return user;
}

// The user is cleared even when signOutError is set, so a failing sign-out still leaves the client
// signed out.
QCoro::Task<Result<void>> FakeAuthSession::signOut() {
    ++signOutCalls;
    setUser(std::nullopt);
    if (signOutError) {
        co_return *signOutError;
    }
    co_return Result<void>();
}

// The expiration buffer is ignored; a signed-out client answers success with no token.
QCoro::Task<Result<std::optional<QString>>> FakeAuthSession::sessionToken(double) {
    if (!m_user) {
        co_return std::optional<QString>();
    }
    co_return std::optional<QString>(QStringLiteral("token-") + m_user->id);
}

void FakeAuthSession::setLoaded(bool loaded) {
    if (loaded == m_loaded) {
        return;
    }
    m_loaded = loaded;
    emit loadedChanged();
}

void FakeAuthSession::setUser(std::optional<AuthUser> user) {
    if (user == m_user) {
        return;
    }
    m_user = std::move(user);
    emit userChanged();
}
