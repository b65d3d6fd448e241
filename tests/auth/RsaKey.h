#pragma once

#include <QByteArray>
#include <QJsonObject>

typedef struct evp_pkey_st EVP_PKEY;

// An RSA-2048 key that signs session tokens with RS256, as a Frontend API instance does.
class RsaKey {
public:
    /// One key for the whole test run: generating it takes a moment.
    static const RsaKey& shared();
    /// Base64url without padding, as JSON Web Tokens and keys write bytes.
    static QByteArray base64Url(const QByteArray& bytes);
    ~RsaKey();

    /// The RS256 signature of the input.
    QByteArray sign(const QByteArray& input) const;
    /// True when the signature is this key's RS256 signature of the input.
    bool verify(const QByteArray& input, const QByteArray& signature) const;
    /// The public key as a JWKS entry with the given key id.
    QJsonObject jwk(const QString& keyId) const;
    /// The public key in PEM form.
    QByteArray publicKeyPem() const;

private:
    RsaKey();
    EVP_PKEY* m_key = nullptr;
};
