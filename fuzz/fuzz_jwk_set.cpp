// Feeds arbitrary bytes, as an issuer's published key set, to the reading of its signing
// keys: each key read is filed under its id, and its public JWK reads back as the same key.
#include <cstddef>
#include <cstdint>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "identity/JwkSet.h"
#include "identity/RsaKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto keys = JwkSet::signingKeys(json);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.key().isEmpty() || it.value()->keyId() != it.key()) {
            __builtin_trap();
        }
        const QJsonObject jwk = it.value()->publicJwk();
        const QByteArray set =
            QJsonDocument(QJsonObject{{QStringLiteral("keys"), QJsonArray{jwk}}}).toJson();
        const auto again = JwkSet::signingKeys(set);
        if (again.size() != 1 || !again.contains(it.key()) ||
            again.value(it.key())->publicJwk() != jwk) {
            __builtin_trap();
        }
    }
    return 0;
}
