/*
 * Computes keyed BLAKE2b through crypto_generichash with a 32-byte digest, returned as 64
 * lower-case hex characters.
 */
#include "identity/SecretHasher.h"

#include <sodium.h>

SecretHasher::SecretHasher(QByteArray key) : m_key(std::move(key)) {
    // libsodium takes at most crypto_generichash_KEYBYTES_MAX key bytes, so a longer key is cut,
    // and the hash then depends only on that prefix.
    if (m_key.size() > int(crypto_generichash_KEYBYTES_MAX)) {
        m_key.truncate(crypto_generichash_KEYBYTES_MAX);
    }
}

QString SecretHasher::hash(const QByteArray& text) const {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()),
                       quint64(text.size()),
                       reinterpret_cast<const unsigned char*>(m_key.constData()),
                       size_t(m_key.size()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}
