#pragma once

#include "SecretStore.h"

// The keyring, and a file only the user may read for the times it is unavailable. A secret
// in the file is always the newest one: a write that the keyring takes removes the file's
// copy, so a passing keyring error never leaves two tokens to choose from at the next start.
// The first unavailable keyring of a run is announced by one warning in the log.
class FallbackSecretStore : public SecretStore {
public:
    FallbackSecretStore(SecretStore& primary, SecretStore& fallback);

    QCoro::Task<Result<std::optional<QString>>> read(QString service, QString key) override;
    QCoro::Task<Result<void>> write(QString service, QString key, QString secret) override;
    QCoro::Task<Result<void>> remove(QString service, QString key) override;

    /// True once the keyring was found unavailable in this run.
    bool usesFallback() const { return m_usesFallback; }

private:
    /// True when the error means "no keyring"; the file answers then.
    bool switchesOver(const Error& error);

    SecretStore& m_primary;
    SecretStore& m_fallback;
    bool m_usesFallback = false;
};
