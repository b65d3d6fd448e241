/*
 * Keeps secrets in a hash under the service and key joined by a slash, and every call finishes
 * without waiting. While unavailable is set, read, write and remove all return the
 * keyring-unavailable error and leave the hash alone.
 */
#pragma once

#include <QHash>
#include <QStringList>

#include "auth/AuthError.h"
#include "auth/SecretStore.h"

// Secrets in memory, answered at once; it can play a keyring that is not there.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString service, QString key) override {
        if (unavailable) {
            co_return missing();
        }
        const auto found = secrets.constFind(service + '/' + key);
        // An absent entry is an ok result with no value, not an error.
        co_return found == secrets.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    QCoro::Task<Result<void>> write(QString service, QString key, QString secret) override {
        if (unavailable) {
            co_return missing();
        }
        secrets.insert(service + '/' + key, secret);
        // Counts only successful writes, so tests can compare it across a call.
        ++writes;
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> remove(QString service, QString key) override {
        if (unavailable) {
            co_return missing();
        }
        secrets.remove(service + '/' + key);
        co_return Result<void>();
    }

    /// "service/key" -> secret.
    QHash<QString, QString> secrets;
    int writes = 0;
    /// Answers like a desktop without a keyring.
    bool unavailable = false;

private:
    static Error missing() {
        return AuthError::make(AuthError::keyringUnavailable, QStringLiteral("No keyring."));
    }
};
