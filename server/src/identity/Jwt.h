#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>

class RsaKey;

// Compact JSON Web Tokens signed with RS256.
class Jwt {
public:
    /// The three parts of a token, decoded.
    struct Parts {
        QJsonObject header;
        QJsonObject claims;
        /// "<header>.<payload>" as received: what the signature covers.
        QByteArray signingInput;
        QByteArray signature;
    };

    /// A token of the claims, with the header {"alg":"RS256","kid":<key id>,"typ":"JWT"}.
    static QByteArray sign(const RsaKey& key, const QJsonObject& claims);
    /// The parts of a token; none when it is not three base64url parts of which the first
    /// two are JSON objects. Nothing is verified here.
    static std::optional<Parts> split(const QByteArray& token);
};
