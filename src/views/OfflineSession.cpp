/*
 * Holds the loaded flag and the optional user in memory. Each setter emits its signal only when
 * the value actually changes.
 */
#include "OfflineSession.h"

AuthUser OfflineSession::sampleUser() {
    AuthUser user;
    user.id = QStringLiteral("user_offline");
    user.firstName = QStringLiteral("Ada");
    user.lastName = QStringLiteral("Lovelace");
    user.primaryEmail = QStringLiteral("ada@example.com");
    return user;
}

QCoro::Task<Result<void>> OfflineSession::signOut() {
    setUser(std::nullopt);
    co_return Result<void>();
}

// The expiration buffer is ignored. While a user is set, the token is the fixed text "offline";
// without a user, there is no token.
QCoro::Task<Result<std::optional<QString>>> OfflineSession::sessionToken(double) {
    if (!m_user) {
        co_return std::optional<QString>();
    }
    co_return std::optional<QString>(QStringLiteral("offline"));
}

void OfflineSession::setLoaded(bool loaded) {
    if (m_loaded == loaded) {
        return;
    }
    m_loaded = loaded;
    emit loadedChanged();
}

void OfflineSession::setUser(std::optional<AuthUser> user) {
    if (m_user == user) {
        return;
    }
    m_user = std::move(user);
    emit userChanged();
}
