#pragma once

#include <QList>

#include "service/SessionTokenSource.h"

// An authentication client that is signed in with a fixed token until told otherwise.
class FakeTokenSource : public SessionTokenSource {
public:
    bool hasCurrentUser() const override { return m_signedIn; }
    QCoro::Task<Result<std::optional<QString>>> sessionToken(double expirationBuffer) override;

    /// Signed in; token requests answer this token.
    void signIn(QString token);
    /// Nobody signed in.
    void signOut();
    /// A user, but the client has no session token.
    void loseToken();
    /// A user, but asking for a token fails with this error.
    void failWith(Error error);

    /// The expiration buffer of every token request, in order.
    const QList<double>& requests() const { return m_requests; }

private:
    bool m_signedIn = true;
    Result<std::optional<QString>> m_answer = std::optional<QString>(QStringLiteral("tok-test"));
    QList<double> m_requests;
};
