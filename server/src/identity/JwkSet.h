#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

class RsaKey;

// A JSON Web Key Set as an issuer publishes it: {"keys": [<JWK>, ...]}.
class JwkSet {
public:
    /// The RS256 signing keys of a set, by key id; keys for another use or algorithm, keys
    /// without an id and anything unreadable are left out.
    static QHash<QString, std::shared_ptr<const RsaKey>> signingKeys(const QByteArray& json);
};
