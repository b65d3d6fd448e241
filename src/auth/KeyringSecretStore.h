#pragma once

#include "SecretStore.h"

// Secrets in the desktop's keyring (Secret Service, through QtKeychain). When no keyring
// answers, its operations fail with AuthError::keyringUnavailable.
class KeyringSecretStore : public SecretStore {
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString service, QString key) override;
    QCoro::Task<Result<void>> write(QString service, QString key, QString secret) override;
    QCoro::Task<Result<void>> remove(QString service, QString key) override;
};
