/*
 * Checks the bearer JWT of an Authorization header against the configured issuer, taking the key
 * by the token's kid and the time from the injected clock. verify runs fixed stages (format,
 * signature, claim types and issuer, authorized party, time window) and the first failure decides
 * the refusal; message turns a refusal into text for the user.
 */
#include "identity/TokenVerifier.h"

#include <QJsonValue>

#include "WallClock.h"
#include "identity/Jwt.h"
#include "identity/KeySource.h"
#include "identity/RsaKey.h"

namespace {

constexpr double skewSeconds = 5;

TokenVerifier::Outcome refuse(TokenVerifier::Refusal refusal) {
    return {std::nullopt, refusal};
}

}  // namespace

TokenVerifier::TokenVerifier(KeySource& keys, QString issuer, const WallClock& clock,
                             QStringList authorizedParties)
    : m_keys(keys),
      m_issuer(std::move(issuer)),
      m_clock(clock),
      m_authorizedParties(std::move(authorizedParties)) {}

TokenVerifier::Outcome TokenVerifier::verify(const QByteArray& authorization) const {
    const QByteArray value = authorization.trimmed();
    // The scheme is case-sensitive with one space; "Bearer" alone or with a blank token counts as
    // missing rather than invalid.
    if (!value.startsWith("Bearer ") || value.mid(7).trimmed().isEmpty()) {
        return refuse(Refusal::missing);
    }
    const auto parts = Jwt::split(value.mid(7).trimmed());
    if (!parts) {
        return refuse(Refusal::invalid);
    }
    const QJsonValue typ = parts->header.value(QStringLiteral("typ"));
    // Only RS256 is accepted, so a token naming none or HS256 is refused before any key lookup;
    // typ may be absent.
    if (parts->header.value(QStringLiteral("alg")).toString() != QLatin1String("RS256") ||
        (!typ.isUndefined() && typ.toString() != QLatin1String("JWT"))) {
        return refuse(Refusal::invalid);
    }
    const auto key = m_keys.key(parts->header.value(QStringLiteral("kid")).toString());
    // An unknown kid gives no key and is refused like a bad signature.
    if (!key || !key->verify(parts->signingInput, parts->signature)) {
        return refuse(Refusal::invalid);
    }
    const QJsonObject& claims = parts->claims;
    const QJsonValue exp = claims.value(QStringLiteral("exp"));
    const QJsonValue nbf = claims.value(QStringLiteral("nbf"));
    const QJsonValue sub = claims.value(QStringLiteral("sub"));
    if (!exp.isDouble() || (!nbf.isUndefined() && !nbf.isDouble()) || !sub.isString() ||
        sub.toString().isEmpty() || claims.value(QStringLiteral("iss")).toString() != m_issuer) {
        return refuse(Refusal::invalid);
    }
    // A token the instance issued to another of its applications speaks for the same user,
    // but not to this service.
    const QJsonValue azp = claims.value(QStringLiteral("azp"));
    // An empty list accepts any azp, and a token without azp passes.
    if (!m_authorizedParties.isEmpty() && !azp.isUndefined() &&
        !m_authorizedParties.contains(azp.toString())) {
        return refuse(Refusal::invalid);
    }
    const double now = double(m_clock.nowMs()) / 1000;
    // Five seconds of skew each way: at now 1000, nbf 1006 is refused but 1004 passes; exp 1003
    // passes while exp 995 is expired.
    if (nbf.isDouble() && now + skewSeconds < nbf.toDouble()) {
        return refuse(Refusal::invalid);
    }
    if (now - skewSeconds >= exp.toDouble()) {
        return refuse(Refusal::expired);
    }
    // sid and email are optional; when absent they become empty strings.
    return {VerifiedToken{sub.toString(), claims.value(QStringLiteral("sid")).toString(),
                          claims.value(QStringLiteral("email")).toString()},
            Refusal::invalid};
}

QString TokenVerifier::message(Refusal refusal) {
    switch (refusal) {
        case Refusal::missing:
            return QStringLiteral("Sign in to Voxlin to continue.");
        case Refusal::expired:
            return QStringLiteral("Your sign-in has expired. Try again.");
        case Refusal::invalid:
            break;
    }
    return QStringLiteral("Your sign-in was not accepted. Sign in to Voxlin again.");
}
