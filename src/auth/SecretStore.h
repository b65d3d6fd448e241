#pragma once

#include <qcorotask.h>
#include <QString>
#include <optional>

#include "service/Result.h"

// Where secrets live between runs, each under a service name and a key.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    /// The secret, none when nothing is stored.
    virtual QCoro::Task<Result<std::optional<QString>>> read(QString service, QString key) = 0;
    /// Stores the secret. Writes and removals take effect in the order they are made.
    virtual QCoro::Task<Result<void>> write(QString service, QString key, QString secret) = 0;
    /// Deletes the secret; deleting a missing one succeeds.
    virtual QCoro::Task<Result<void>> remove(QString service, QString key) = 0;
};
