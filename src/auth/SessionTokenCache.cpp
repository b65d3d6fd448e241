/*
 * Caches one JWT per session, with an expiry on the injected clock, and funnels concurrent misses
 * for a session into a single mint. token() checks the cached entry, then any flight under way,
 * and only then starts its own flight, awaits mint and keeps what it gets. The state sits behind a
 * shared pointer so a mint that outlives the cache still writes to live memory. clear() bumps a
 * generation counter that voids any mint begun before it.
 */
#include "SessionTokenCache.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "platform/Clock.h"

namespace {

// The token's lifetime (exp - iat) in seconds, none when the payload does not say.
std::optional<double> lifetime(const QString& jwt) {
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto payload = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!payload) {
        return std::nullopt;
    }
    const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
    const QJsonValue exp = claims.value(QStringLiteral("exp"));
    const QJsonValue iat = claims.value(QStringLiteral("iat"));
    // Both claims must be numbers and exp later than iat, so a kept lifetime is always positive;
    // iat 1000 and exp 1060 give 60.
    if (!exp.isDouble() || !iat.isDouble() || exp.toDouble() <= iat.toDouble()) {
        return std::nullopt;
    }
    return exp.toDouble() - iat.toDouble();
}

}  // namespace

SessionTokenCache::SessionTokenCache(Clock& clock) : m_state(std::make_shared<State>()) {
    m_state->clock = &clock;
}

QCoro::Task<SessionTokenCache::TokenResult> SessionTokenCache::token(QString sessionId,
                                                                     double buffer, Mint mint) {
    const std::shared_ptr<State> state = m_state;
    if (const auto entry = state->entries.constFind(sessionId); entry != state->entries.cend()) {
        // Fresh when more than buffer seconds remain: expiresAt 1060, now 1000 and buffer 30 leave
        // 60 > 30, so the cached token returns; with buffer 60 it mints.
        if (entry->expiresAt - state->clock->now() > buffer) {
            co_return std::optional<QString>(entry->jwt);
        }
    }
    if (const auto flight = state->flights.constFind(sessionId); flight != state->flights.cend()) {
        co_return co_await flight->wait();
    }
    Flight<TokenResult> flight;
    state->flights.insert(sessionId, flight);
    const quint64 generation = state->generation;
    TokenResult result = co_await mint();
    // clear() ran while mint was awaited, so its token is dropped.
    if (state->generation != generation) {
        result = std::optional<QString>();
    } else if (result.ok() && result.value()) {
        store(*state, sessionId, **result);
    }
    // A clear() and a newer mint may have put another flight here; only this one is removed.
    if (state->flights.value(sessionId) == flight) {
        state->flights.remove(sessionId);
    }
    flight.finish(result);
    co_return result;
}

void SessionTokenCache::store(const QString& sessionId, const QString& jwt) {
    store(*m_state, sessionId, jwt);
}

void SessionTokenCache::store(State& state, const QString& sessionId, const QString& jwt) {
    // A token without a readable lifetime serves its one caller and is not kept.
    if (const auto seconds = lifetime(jwt)) {
        state.entries.insert(sessionId, Entry{jwt, state.clock->now() + *seconds});
    }
}

void SessionTokenCache::clear() {
    m_state->entries.clear();
    m_state->flights.clear();
    ++m_state->generation;
}
