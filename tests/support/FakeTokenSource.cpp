/*
 * Each token request logs its expiration buffer and answers the stored result. signIn, loseToken
 * and failWith set that result and mark the client signed in. signOut clears only the flag, so
 * sessionToken keeps giving the last answer.
 */
#include "FakeTokenSource.h"

QCoro::Task<Result<std::optional<QString>>> FakeTokenSource::sessionToken(double expirationBuffer) {
    m_requests.append(expirationBuffer);
    // QCoro 0.8's co_return would move from the member: return a copy.
    co_return Result<std::optional<QString>>(m_answer);
}

void FakeTokenSource::signIn(QString token) {
    m_signedIn = true;
    m_answer = std::optional<QString>(std::move(token));
}

void FakeTokenSource::signOut() {
    m_signedIn = false;
}

void FakeTokenSource::loseToken() {
    m_signedIn = true;
    m_answer = std::optional<QString>();
}

void FakeTokenSource::failWith(Error error) {
    m_signedIn = true;
    m_answer = std::move(error);
}
