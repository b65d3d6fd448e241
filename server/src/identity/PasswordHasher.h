#pragma once

#include <QString>
#include <optional>

// Passwords are kept only as slow, salted Argon2id hashes (libsodium's crypto_pwhash_str).
class PasswordHasher {
public:
    /// The hash to store; none when the machine lacks the memory to compute it.
    static std::optional<QString> hash(const QString& password);
    /// True when the password matches the stored hash.
    static bool verify(const QString& password, const QString& stored);
};
