/*
 * Holds one OpenSSL EVP_PKEY, made by generating a key, reading a private PEM or assembling a
 * public key from a JWK's modulus and exponent; the PEM and JWK paths refuse keys under 2048 bits.
 * The constructor takes ownership and derives a key id when none is given, and the destructor
 * frees the key. sign and verify run RS256 through EVP digest contexts, and each first hooks the
 * calling worker thread so that OpenSSL's per-thread state is released as the thread finishes.
 */
#include "identity/RsaKey.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QThread>

#include "identity/Base64Url.h"

namespace {

// The lowest size accepted from a PEM or JWK, and the exact size of generated keys.
constexpr int minimumBits = 2048;

// These deleters let unique_ptr free OpenSSL objects on every return path, early failures
// included.
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct BnDeleter {
    void operator()(BIGNUM* bn) const { BN_free(bn); }
};
struct MdDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Reads the bytes as an unsigned big-endian integer; a null pointer means BN_bin2bn failed.
std::unique_ptr<BIGNUM, BnDeleter> bignum(const QByteArray& bytes) {
    return std::unique_ptr<BIGNUM, BnDeleter>(BN_bin2bn(
        reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr));
}

// WORKAROUND: OpenSSL 3.0 keeps per-thread state (the random generators RSA blinding uses)
// that it frees only once the thread has ended, which is after QThread::wait() returned: a
// process that exits right after joining its workers leaves that state to the sanitizer's leak
// check, and can free OpenSSL under a thread that is still releasing it. A Qt thread that
// signed or verified releases it while it finishes, before anyone waiting on it wakes.
void releaseThreadStateOnFinish() {
    // Per-thread flag: each thread connects its finished hook at most once, however often it signs
    // or verifies.
    thread_local bool hooked = false;
    QThread* thread = QThread::currentThread();
    const QCoreApplication* app = QCoreApplication::instance();
    // When there is no current thread object, or the caller is the application's main thread,
    // nothing is hooked.
    if (hooked || !thread || (app && thread == app->thread())) {
        return;
    }
    hooked = true;
    // DirectConnection runs the lambda on the finishing thread itself, so OPENSSL_thread_stop
    // clears that thread's state; because the thread is also the context object, Qt drops the
    // connection when the QThread is deleted.
    QObject::connect(
        thread, &QThread::finished, thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
}

}  // namespace

RsaKey::RsaKey(EVP_PKEY* key, QString kid) : m_key(key), m_kid(std::move(kid)) {
    // The derived id is the SHA-256 of the modulus bytes, a dot and the exponent bytes, cut to 24
    // hex digits (12 bytes) after "ins_", so one public key always gets the same id.
    if (m_kid.isEmpty()) {
        const QByteArray material =
            parameter(OSSL_PKEY_PARAM_RSA_N) + '.' + parameter(OSSL_PKEY_PARAM_RSA_E);
        m_kid =
            QStringLiteral("ins_") +
            QString::fromLatin1(
                QCryptographicHash::hash(material, QCryptographicHash::Sha256).toHex().left(24));
    }
}

RsaKey::~RsaKey() {
    EVP_PKEY_free(m_key);
}

std::shared_ptr<RsaKey> RsaKey::generate() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(minimumBits));
    // A failed keygen yields null rather than an object without an EVP_PKEY.
    return key ? std::shared_ptr<RsaKey>(new RsaKey(key)) : nullptr;
}

std::shared_ptr<RsaKey> RsaKey::fromPrivatePem(const QByteArray& pem) {
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (!key) {
        return nullptr;
    }
    // The PEM may hold any key type OpenSSL reads, so non-RSA and short keys are freed here, since
    // no RsaKey owns them yet.
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key) < minimumBits) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::shared_ptr<RsaKey>(new RsaKey(key));
}

std::shared_ptr<RsaKey> RsaKey::fromJwk(const QJsonObject& jwk) {
    if (jwk.value(QStringLiteral("kty")).toString() != QLatin1String("RSA")) {
        return nullptr;
    }
    const auto n = Base64Url::decode(jwk.value(QStringLiteral("n")).toString().toLatin1());
    const auto e = Base64Url::decode(jwk.value(QStringLiteral("e")).toString().toLatin1());
    // A missing, malformed or empty n or e gives null before any OpenSSL work.
    if (!n || !e || n->isEmpty() || e->isEmpty()) {
        return nullptr;
    }
    // An exponent of 0 or 1, or an even one, makes no signature key: with 1 anyone could
    // sign (the signature is the message).
    QByteArray exponentBytes = *e;
    // Leading zero bytes are stripped so the size and first-byte tests see the real value: 00 01
    // 00 01 becomes 01 00 01, which is odd and three bytes long and is accepted; 01 and 02 are
    // refused.
    while (!exponentBytes.isEmpty() && exponentBytes.front() == '\0') {
        exponentBytes.remove(0, 1);
    }
    if (exponentBytes.isEmpty() || (exponentBytes.back() & 1) == 0 ||
        (exponentBytes.size() == 1 && quint8(exponentBytes.front()) < 3)) {
        return nullptr;
    }
    // The unstripped exponent is used here; leading zeros leave a big-endian value unchanged.
    auto modulus = bignum(*n);
    auto exponent = bignum(*e);
    OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    // Any failed step leaves params null, which skips fromdata below while the frees after it
    // still run.
    if (builder && modulus && exponent &&
        OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, modulus.get()) &&
        OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_E, exponent.get())) {
        params = OSSL_PARAM_BLD_to_param(builder);
    }
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    if (params && context && EVP_PKEY_fromdata_init(context) > 0) {
        EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params);
    }
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(builder);
    if (!key) {
        return nullptr;
    }
    // The size is only known once OpenSSL holds the key, so this check comes after building it.
    if (EVP_PKEY_get_bits(key) < minimumBits) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    // A JWK without a kid passes an empty string, so the constructor derives one from n and e.
    return std::shared_ptr<RsaKey>(new RsaKey(key, jwk.value(QStringLiteral("kid")).toString()));
}

QByteArray RsaKey::privatePem() const {
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    // No cipher is passed, so the PEM is written unencrypted; a failed write gives an empty array.
    if (!PEM_write_bio_PrivateKey(bio.get(), m_key, nullptr, nullptr, 0, nullptr, nullptr)) {
        return {};
    }
    char* data = nullptr;
    // The pointer refers to the BIO's own buffer; the QByteArray copies it before the BIO is freed
    // on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

QByteArray RsaKey::parameter(const char* name) const {
    BIGNUM* value = nullptr;
    if (!EVP_PKEY_get_bn_param(m_key, name, &value)) {
        return {};
    }
    // BN_num_bytes gives the minimal big-endian length, so the JWK's n and e carry no leading zero
    // bytes.
    QByteArray bytes(BN_num_bytes(value), Qt::Uninitialized);
    BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(value);
    return bytes;
}

QJsonObject RsaKey::publicJwk() const {
    return {
        {QStringLiteral("use"), QStringLiteral("sig")},
        {QStringLiteral("kty"), QStringLiteral("RSA")},
        {QStringLiteral("kid"), m_kid},
        {QStringLiteral("alg"), QStringLiteral("RS256")},
        {QStringLiteral("n"),
         QString::fromLatin1(Base64Url::encode(parameter(OSSL_PKEY_PARAM_RSA_N)))},
        {QStringLiteral("e"),
         QString::fromLatin1(Base64Url::encode(parameter(OSSL_PKEY_PARAM_RSA_E)))},
    };
}

QByteArray RsaKey::sign(const QByteArray& data) const {
    releaseThreadStateOnFinish();
    std::unique_ptr<EVP_MD_CTX, MdDeleter> context(EVP_MD_CTX_new());
    // EVP_DigestSign is called twice: with a null buffer it reports the largest length, then it
    // signs, and truncate trims to the length it actually wrote.
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key) <= 0 ||
        EVP_DigestSign(context.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       size_t(data.size())) <= 0) {
        return {};
    }
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       size_t(data.size())) <= 0) {
        return {};
    }
    signature.truncate(qsizetype(length));
    return signature;
}

bool RsaKey::verify(const QByteArray& data, const QByteArray& signature) const {
    releaseThreadStateOnFinish();
    std::unique_ptr<EVP_MD_CTX, MdDeleter> context(EVP_MD_CTX_new());
    // Only a result of exactly 1 accepts; 0 is a mismatch and a negative value is an error, and
    // both give false.
    return context &&
           EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key) > 0 &&
           EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
               size_t(data.size())) == 1;
}
