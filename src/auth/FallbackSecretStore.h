#pragma once

#include "SecretStore.h"

// The keyring first; once it turns out to be unavailable, a fallback store (a file only the
// user may read) for the rest of the run, announced by one warning in the log.
class FallbackSecretStore : public SecretStore {
public:
    FallbackSecretStore(SecretStore& primary, SecretStore& fallback);

    QCoro::Task<Result<std::optional<QString>>> read(QString service, QString key) override;
    QCoro::Task<Result<void>> write(QString service, QString key, QString secret) override;
    QCoro::Task<Result<void>> remove(QString service, QString key) override;

    /// True once the fallback is in use.
    bool usesFallback() const { return m_usesFallback; }

private:
    /// True when the error means "no keyring"; switches to the fallback then.
    bool switchesOver(const Error& error);

    SecretStore& m_primary;
    SecretStore& m_fallback;
    bool m_usesFallback = false;
};
