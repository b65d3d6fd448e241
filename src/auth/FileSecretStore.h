#pragma once

#include <QJsonObject>

#include "SecretStore.h"

// Secrets in one JSON file that only the user may read (mode 0600), for desktops without a
// keyring. Works synchronously, so its order is the order of calls.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(QString filePath);
    /// The application's file under the per-user data folder ($XDG_DATA_HOME).
    static QString defaultPath(const QString& dataHome) {
        return dataHome + QStringLiteral("/Voxlin/secrets.json");
    }

    QCoro::Task<Result<std::optional<QString>>> read(QString service, QString key) override;
    QCoro::Task<Result<void>> write(QString service, QString key, QString secret) override;
    QCoro::Task<Result<void>> remove(QString service, QString key) override;

    QString filePath() const { return m_filePath; }

private:
    QJsonObject load() const;
    Result<void> save(const QJsonObject& secrets) const;

    QString m_filePath;
};
