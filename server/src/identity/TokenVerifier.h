#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "identity/VerifiedToken.h"

class KeySource;
class WallClock;

// Checks the bearer session token of a request: an RS256 JWT signed by one of the issuer's
// keys (the signature before any claim), from that issuer, within its expiry and not-before
// times give or take 5 seconds, for a subject; and, when authorised parties are given, whose
// "azp" claim (when present) is one of them.
class TokenVerifier {
public:
    /// Why a token was refused; the text of each is written for the user.
    enum class Refusal { missing, expired, invalid };

    struct Outcome {
        std::optional<VerifiedToken> token;
        Refusal refusal = Refusal::invalid;
    };

    TokenVerifier(KeySource& keys, QString issuer, const WallClock& clock,
                  QStringList authorizedParties = {});

    /// The token of an "Authorization: Bearer <jwt>" header value.
    Outcome verify(const QByteArray& authorization) const;
    /// The sentence shown to the user for a refusal.
    static QString message(Refusal refusal);

private:
    KeySource& m_keys;
    QString m_issuer;
    const WallClock& m_clock;
    QStringList m_authorizedParties;
};
