/*
 * Wraps libsodium's password-hash string functions: hash yields a self-describing string with the
 * algorithm, limits and salt embedded, which verify parses back, so verify needs no settings of
 * its own.
 */
#include "identity/PasswordHasher.h"

#include <sodium.h>

std::optional<QString> PasswordHasher::hash(const QString& password) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result
    // means failure.
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return std::nullopt;
    }
    return QString::fromLatin1(out);
}

bool PasswordHasher::verify(const QString& password, const QString& stored) {
    if (sodium_init() < 0) {
        return false;
    }
    const QByteArray bytes = password.toUtf8();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) ==
           0;
}
