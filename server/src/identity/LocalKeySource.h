/*
 * Serves the single key it was built with: a lookup returns that key only when the requested kid
 * equals its keyId, otherwise null.
 */
#pragma once

#include <memory>

#include "identity/KeySource.h"
#include "identity/RsaKey.h"

// The local identity's own signing key.
class LocalKeySource : public KeySource {
public:
    explicit LocalKeySource(std::shared_ptr<const RsaKey> key) : m_key(std::move(key)) {}
    std::shared_ptr<const RsaKey> key(const QString& kid) override {
        return kid == m_key->keyId() ? m_key : nullptr;
    }

private:
    std::shared_ptr<const RsaKey> m_key;
};
