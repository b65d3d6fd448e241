#include "SecretFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::optional<QByteArray> SecretFile::readOrCreate(const QString& path,
                                                   const std::function<QByteArray()>& make,
                                                   QString& message) {
    QFile file(path);
    if (file.exists()) {
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (file.permissions() & others) {
            message = QStringLiteral(
                          "The key file %1 may be read by other users; allow its "
                          "owner only (chmod 600).")
                          .arg(path);
            return std::nullopt;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            message = QStringLiteral("The key file %1 cannot be read.").arg(path);
            return std::nullopt;
        }
        return file.readAll();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray secret = make();
    QSaveFile out(path);
    // The permissions are set before any byte of the secret is written.
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(secret) != secret.size() || !out.commit()) {
        message = QStringLiteral("The key file %1 cannot be written.").arg(path);
        return std::nullopt;
    }
    return secret;
}
