#pragma once

#include <QString>
#include <memory>

class RsaKey;

// The public keys of the issuer whose session tokens the service accepts.
class KeySource {
public:
    virtual ~KeySource() = default;
    /// The key with that id, null when the issuer has none. Called on request workers; may
    /// wait a little while the keys are fetched.
    virtual std::shared_ptr<const RsaKey> key(const QString& kid) = 0;
};
