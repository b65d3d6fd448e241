#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

struct evp_pkey_st;

// An RSA key for RS256 (PKCS #1 v1.5 with SHA-256): a private key that signs, or a public
// key that verifies. Immutable and safe to share between threads.
class RsaKey {
public:
    ~RsaKey();
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    /// A new 2048-bit private key.
    static std::shared_ptr<RsaKey> generate();
    /// The private key of a PEM text; null when it is not one.
    static std::shared_ptr<RsaKey> fromPrivatePem(const QByteArray& pem);
    /// The public key of a JWK ({"kty":"RSA","n","e"}); null when it is not an RSA key of
    /// 2048 bits or more.
    static std::shared_ptr<RsaKey> fromJwk(const QJsonObject& jwk);

    /// The PEM text of the private key.
    QByteArray privatePem() const;
    /// The public JWK: {"use":"sig","kty":"RSA","kid","alg":"RS256","n","e"}.
    QJsonObject publicJwk() const;
    /// An identifier derived from the public key.
    QString keyId() const { return m_kid; }

    /// The RS256 signature of data; empty for a public key.
    QByteArray sign(const QByteArray& data) const;
    /// True when signature is data's RS256 signature under this key.
    bool verify(const QByteArray& data, const QByteArray& signature) const;

private:
    explicit RsaKey(evp_pkey_st* key, QString kid = {});
    QByteArray parameter(const char* name) const;

    evp_pkey_st* m_key;
    QString m_kid;
};
