// Feeds arbitrary bytes to the session token checks. As a bearer token, nothing the fuzzer
// writes carries the signature of the service's key, so nothing may pass. As claims, a token
// signed with that key splits back into the same claims and a signature that verifies.
#include <cstddef>
#include <cstdint>

#include <QJsonDocument>

#include "WallClock.h"
#include "identity/Jwt.h"
#include "identity/LocalKeySource.h"
#include "identity/RsaKey.h"
#include "identity/TokenVerifier.h"

namespace {

class FixedClock : public WallClock {
public:
    qint64 nowMs() const override { return 1'700'000'000'000; }
};

// Made once: generating a key takes far longer than a run.
const std::shared_ptr<RsaKey>& key() {
    static const std::shared_ptr<RsaKey> made = RsaKey::generate();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static LocalKeySource keys(key());
    static const FixedClock clock;
    static const TokenVerifier verifier(keys, QStringLiteral("http://localhost"), clock);

    if (verifier.verify(input).token || verifier.verify("Bearer " + input).token) {
        __builtin_trap();
    }
    const QJsonDocument claims = QJsonDocument::fromJson(input);
    if (claims.isObject()) {
        const QByteArray token = Jwt::sign(*key(), claims.object());
        const auto parts = Jwt::split(token);
        if (!parts || parts->claims != claims.object() ||
            parts->header.value(QStringLiteral("kid")).toString() != key()->keyId() ||
            !key()->verify(parts->signingInput, parts->signature)) {
            __builtin_trap();
        }
        // Whatever the claims, the check of a genuine token ends in an answer.
        verifier.verify("Bearer " + token);
    }
    return 0;
}
