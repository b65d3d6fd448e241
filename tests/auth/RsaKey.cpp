/*
 * Wraps one OpenSSL RSA key, made on first use and kept for the whole run. It signs and verifies
 * with SHA-256 and exports the public half as a JSON Web Key or as PEM, so a signer and a checker
 * in one run meet the same key.
 */
#include "RsaKey.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <QtGlobal>
#include <memory>

namespace {

// Exports a named key parameter as big-endian bytes with no leading zeros; a 2048-bit modulus
// gives 256 bytes.
QByteArray bigNumber(EVP_PKEY* key, const char* name) {
    BIGNUM* number = nullptr;
    EVP_PKEY_get_bn_param(key, name, &number);
    QByteArray bytes(BN_num_bytes(number), '\0');
    BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(number);
    return bytes;
}

}  // namespace

const RsaKey& RsaKey::shared() {
    // A function-local static is built once, on the first call, even from several threads, and
    // lives until the program exits.
    static const RsaKey key;
    return key;
}

RsaKey::RsaKey() : m_key(EVP_RSA_gen(2048)) {
    Q_ASSERT(m_key);
}

RsaKey::~RsaKey() {
    EVP_PKEY_free(m_key);
}

QByteArray RsaKey::sign(const QByteArray& input) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    size_t length = 0;
    EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key);
    const auto* data = reinterpret_cast<const unsigned char*>(input.constData());
    // The first call, with no buffer, only reports the largest signature size; the second writes
    // the signature, and the resize keeps the length actually written.
    EVP_DigestSign(context.get(), nullptr, &length, data, input.size());
    QByteArray signature(static_cast<qsizetype>(length), '\0');
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                   input.size());
    signature.resize(static_cast<qsizetype>(length));
    return signature;
}

bool RsaKey::verify(const QByteArray& input, const QByteArray& signature) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key);
    // Only a result of 1 is a match; 0 and negative error results both count as false.
    return EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               signature.size(), reinterpret_cast<const unsigned char*>(input.constData()),
               input.size()) == 1;
}

QJsonObject RsaKey::jwk(const QString& keyId) const {
    return QJsonObject{
        {"use", "sig"},
        {"kty", "RSA"},
        {"kid", keyId},
        {"alg", "RS256"},
        {"n", QString::fromLatin1(RsaKey::base64Url(bigNumber(m_key, OSSL_PKEY_PARAM_RSA_N)))},
        {"e", QString::fromLatin1(RsaKey::base64Url(bigNumber(m_key, OSSL_PKEY_PARAM_RSA_E)))},
    };
}

QByteArray RsaKey::publicKeyPem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), m_key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // QByteArray copies the BIO's bytes here, before the BIO is freed on return.
    return QByteArray(data, size);
}

QByteArray RsaKey::base64Url(const QByteArray& bytes) {
    // For example, the bytes 0xfb 0xff give "-_8" rather than the standard "+/8=".
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
