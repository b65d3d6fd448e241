/*
 * Draws every value from libsodium's generator, initialising the library once through a
 * function-local static; id and token turn random bytes into text, while digits draws each digit
 * on its own.
 */
#include "identity/Random.h"

#include <sodium.h>

namespace {

void initialise() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        qFatal("libsodium cannot start");
    }
}

}  // namespace

QByteArray Random::bytes(int count) {
    initialise();
    QByteArray out(count, Qt::Uninitialized);
    randombytes_buf(out.data(), size_t(count));
    return out;
}

QString Random::id(const QString& prefix) {
    return prefix + QString::fromLatin1(bytes(16).toHex());
}

QByteArray Random::token() {
    return bytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString Random::digits(int digits) {
    initialise();
    QString out;
    for (int i = 0; i < digits; ++i) {
        // randombytes_uniform(10) avoids the bias that reducing a random byte modulo 10 would
        // give.
        out += QChar(u'0' + char16_t(randombytes_uniform(10)));
    }
    return out;
}
