/*
 * Builds and takes apart compact RS256 tokens. sign encodes header and claims, joins them with a
 * dot and appends the key's signature over that text; split reverses this without checking
 * anything, handing the caller the signing input and signature to verify.
 */
#include "identity/Jwt.h"

#include <QJsonDocument>
#include <QList>

#include "identity/Base64Url.h"
#include "identity/RsaKey.h"

namespace {

// Only a JSON object counts: bad base64url, bad JSON or an array all give none.
std::optional<QJsonObject> object(const QByteArray& part) {
    const auto bytes = Base64Url::decode(part);
    if (!bytes) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

}  // namespace

QByteArray Jwt::sign(const RsaKey& key, const QJsonObject& claims) {
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("RS256")},
                             {QStringLiteral("kid"), key.keyId()},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray input =
        Base64Url::encode(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
        Base64Url::encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return input + '.' + Base64Url::encode(key.sign(input));
}

std::optional<Jwt::Parts> Jwt::split(const QByteArray& token) {
    const QList<QByteArray> pieces = token.split('.');
    // A token without exactly two dots, or with an empty signature part, is refused before any
    // decoding; "a.b" and "a.b." both give none.
    if (pieces.size() != 3 || pieces[2].isEmpty()) {
        return std::nullopt;
    }
    auto header = object(pieces[0]);
    auto claims = object(pieces[1]);
    auto signature = Base64Url::decode(pieces[2]);
    if (!header || !claims || !signature) {
        return std::nullopt;
    }
    // The signing input is rejoined from the received pieces rather than re-serialised from the
    // parsed JSON, so it matches the signed bytes exactly.
    return Parts{*header, *claims, pieces[0] + '.' + pieces[1], *signature};
}
