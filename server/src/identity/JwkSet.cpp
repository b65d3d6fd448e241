/*
 * Turns a published key set into a lookup of RS256 signing keys by key id, skipping entries it
 * cannot use.
 */
#include "identity/JwkSet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "identity/RsaKey.h"

QHash<QString, std::shared_ptr<const RsaKey>> JwkSet::signingKeys(const QByteArray& json) {
    QHash<QString, std::shared_ptr<const RsaKey>> keys;
    // Unparseable JSON, a root that is not an object or a missing "keys" member all give an empty
    // array, and so an empty hash.
    const QJsonArray list =
        QJsonDocument::fromJson(json).object().value(QStringLiteral("keys")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject jwk = value.toObject();
        // A JWK that omits "use" or "alg" counts as "sig" and "RS256"; one that names another
        // value is skipped.
        const QString use = jwk.value(QStringLiteral("use")).toString(QStringLiteral("sig"));
        const QString alg = jwk.value(QStringLiteral("alg")).toString(QStringLiteral("RS256"));
        auto key = RsaKey::fromJwk(jwk);
        if (key && use == QLatin1String("sig") && alg == QLatin1String("RS256") &&
            !key->keyId().isEmpty()) {
            // A later key with the same id replaces the earlier one.
            keys.insert(key->keyId(), key);
        }
    }
    return keys;
}
