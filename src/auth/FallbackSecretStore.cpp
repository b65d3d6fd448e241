/*
 * Puts a keyring in front of a file store. Reads look in the file first, writes go to the keyring
 * and fall back to the file only for a "no keyring" error, and removals clear both. switchesOver
 * decides every fallback and also records the switch and logs it once.
 */
#include "FallbackSecretStore.h"

#include "AuthError.h"
#include "platform/Log.h"

FallbackSecretStore::FallbackSecretStore(SecretStore& primary, SecretStore& fallback)
    : m_primary(primary), m_fallback(fallback) {}

QCoro::Task<Result<std::optional<QString>>> FallbackSecretStore::read(QString service,
                                                                      QString key) {
    // An empty result or an error from the file falls through to the keyring.
    auto fromFile = co_await m_fallback.read(service, key);
    if (fromFile && fromFile.value()) {
        co_return fromFile;  // written while the keyring was away: newer than its copy
    }
    auto result = co_await m_primary.read(service, key);
    // Any keyring success, including "no secret", and any error other than keyringUnavailable are
    // returned as they are.
    if (result || !switchesOver(result.error())) {
        co_return result;
    }
    co_return fromFile;
}

QCoro::Task<Result<void>> FallbackSecretStore::write(QString service, QString key, QString secret) {
    auto result = co_await m_primary.write(service, key, secret);
    if (result) {
        // The copy in the file must go, or the next read, which looks in the file first, would
        // return it instead of the newer one.
        auto removed = co_await m_fallback.remove(service, key);
        if (!removed) {
            // A copy left in the file would hide this one: make it the same.
            co_return co_await m_fallback.write(service, key, secret);
        }
        co_return result;
    }
    // Other keyring errors such as storageFailed are reported, not hidden by a write to the file.
    if (!switchesOver(result.error())) {
        co_return result;
    }
    co_return co_await m_fallback.write(service, key, secret);
}

QCoro::Task<Result<void>> FallbackSecretStore::remove(QString service, QString key) {
    // Both stores are cleared whatever either one answers. The file's result is returned unless
    // the keyring fails with an error other than "no keyring".
    auto fromFile = co_await m_fallback.remove(service, key);
    auto result = co_await m_primary.remove(service, key);
    if (!result && !switchesOver(result.error())) {
        co_return result;
    }
    co_return fromFile;
}

// Not const: the first "no keyring" error sets m_usesFallback and logs a warning once.
bool FallbackSecretStore::switchesOver(const Error& error) {
    if (!error.is(AuthError::domain, AuthError::keyringUnavailable)) {
        return false;
    }
    if (!m_usesFallback) {
        m_usesFallback = true;
        qCWarning(logGeneral,
                  "Voxlin: no keyring is available; the sign-in is kept in a file "
                  "that only you can read instead.");
    }
    return true;
}
