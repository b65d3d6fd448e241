/*
 * Keeps secrets in one JSON object, keyed by service and then by key. Every operation loads the
 * whole file, and write and remove change the object and save it back. A save goes through a
 * temporary file and a rename. The coroutines never suspend, so each one finishes within its call.
 */
#include "FileSecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>

#include "AuthError.h"

namespace {

// Read and write for the owner only, mode 0600.
constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Every file failure gives storageFailed, which the fallback store reports instead of switching
// stores.
Error failed() {
    return AuthError::make(AuthError::storageFailed,
                           QStringLiteral("The sign-in could not be saved on this computer."));
}

}  // namespace

FileSecretStore::FileSecretStore(QString filePath) : m_filePath(std::move(filePath)) {}

QCoro::Task<Result<std::optional<QString>>> FileSecretStore::read(QString service, QString key) {
    // A missing, unreadable or non-JSON file, or a value that is not a string, all read as "no
    // secret"; read never fails.
    const QJsonValue secret = load().value(service).toObject().value(key);
    co_return secret.isString() ? std::optional<QString>(secret.toString()) : std::nullopt;
}

QCoro::Task<Result<void>> FileSecretStore::write(QString service, QString key, QString secret) {
    // An unreadable or corrupt file loads as an empty object, so whatever else it held is replaced
    // on save.
    QJsonObject secrets = load();
    QJsonObject entries = secrets.value(service).toObject();
    entries.insert(key, secret);
    secrets.insert(service, entries);
    co_return save(secrets);
}

QCoro::Task<Result<void>> FileSecretStore::remove(QString service, QString key) {
    QJsonObject secrets = load();
    QJsonObject entries = secrets.value(service).toObject();
    // Removing an absent key succeeds without touching the file.
    if (!entries.contains(key)) {
        co_return Result<void>();
    }
    entries.remove(key);
    // A service left with no keys stays in the file as an empty object.
    secrets.insert(service, entries);
    co_return save(secrets);
}

QJsonObject FileSecretStore::load() const {
    QFile file(m_filePath);
    // A missing file is normal before the first write.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

Result<void> FileSecretStore::save(const QJsonObject& secrets) const {
    // Creates the parent folders; it also succeeds when they already exist.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) {
        return failed();
    }
    // The new content goes to a file created owner-only from the start, then replaces the old
    // one in a single rename: no moment where the secret is readable by others or half written.
    const QString temporary = m_filePath + QStringLiteral(".new");
    // Clears a leftover from a failed save, since NewOnly below refuses an existing file.
    QFile::remove(temporary);
    QFile file(temporary);
    // NewOnly with these permissions creates the file as 0600 from the start.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
        return failed();
    }
    const QByteArray content = QJsonDocument(secrets).toJson(QJsonDocument::Compact);
    // A short write or a failed flush counts as a failure.
    const bool written = file.write(content) == content.size() && file.flush();
    file.close();
    // std::rename is used because QFile::rename does not overwrite an existing target; the POSIX
    // rename replaces it in one step.
    if (!written || std::rename(QFile::encodeName(temporary).constData(),
                                QFile::encodeName(m_filePath).constData()) != 0) {
        // Removes the temporary copy so no stray copy of the secrets is left.
        QFile::remove(temporary);
        return failed();
    }
    return Result<void>();
}
