#pragma once

#include <QByteArray>
#include <QString>

// Keyed hashes (BLAKE2b) of the short-lived secrets the identity stores: client tokens and
// e-mail codes. The key makes a stolen database useless for guessing six-digit codes.
class SecretHasher {
public:
    /// key: 32 bytes or more.
    explicit SecretHasher(QByteArray key);
    /// The hex digest of the text.
    QString hash(const QByteArray& text) const;

private:
    QByteArray m_key;
};
