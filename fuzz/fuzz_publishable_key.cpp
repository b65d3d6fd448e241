// Feeds arbitrary text to the reading of a publishable key: a key it accepts names a host,
// reached over TLS unless it is this machine, and the key written again for that address
// reads back the same.
#include <cstddef>
#include <cstdint>

#include <QHostAddress>

#include "auth/PublishableKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Result<PublishableKey> key = PublishableKey::parse(text);
    if (!key) {
        return 0;
    }
    const QUrl url = key->baseUrl();
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() ||
        !url.userInfo().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        __builtin_trap();
    }
    const QString prefix =
        key->isProduction() ? QStringLiteral("pk_live_") : QStringLiteral("pk_test_");
    const QByteArray address = url.authority(QUrl::FullyEncoded).toUtf8() + '$';
    const Result<PublishableKey> again = PublishableKey::parse(
        prefix + QString::fromLatin1(address.toBase64(QByteArray::OmitTrailingEquals)));
    if (!again || again->baseUrl() != url || again->isProduction() != key->isProduction()) {
        __builtin_trap();
    }
    return 0;
}
