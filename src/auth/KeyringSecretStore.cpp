/*
 * Stores secrets through QtKeychain. Each operation creates a job for one key. run starts the job,
 * waits for its finished signal through a Flight, and maps the job's error to a Result. read and
 * remove treat a missing entry as "no secret" and success.
 */
#include "KeyringSecretStore.h"

#include <qt6keychain/keychain.h>

#include "AuthError.h"
#include "Flight.h"

namespace {

// Runs a job to its end. QtKeychain runs its jobs one at a time in the order they started.
QCoro::Task<Result<void>> run(QKeychain::Job* job) {
    // The job must outlive its finished signal so its error and data can be read after the wait;
    // deleteLater then hands deletion to the event loop.
    job->setAutoDelete(false);
    // Used as a one-shot signal; the lambda's copy shares its state with this one.
    Flight<bool> finished;
    // The job is the connection's context, so the connection ends with the job.
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [finished]() mutable { finished.finish(true); });
    job->start();
    // If finished was already emitted, the wait is ready at once.
    co_await finished.wait();
    job->deleteLater();
    switch (job->error()) {
        case QKeychain::NoError:
            co_return Result<void>();
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
        case QKeychain::OtherError:  // also what a missing Secret Service on D-Bus gives
            co_return AuthError::make(AuthError::keyringUnavailable,
                                      QStringLiteral("No keyring is available."));
        // Includes EntryNotFound, which read and remove check on the job itself before looking at
        // this result.
        default:
            co_return AuthError::make(AuthError::storageFailed,
                                      QStringLiteral("The keyring refused to keep the sign-in."));
    }
}

}  // namespace

QCoro::Task<Result<std::optional<QString>>> KeyringSecretStore::read(QString service, QString key) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    const Result<void> result = co_await run(job);
    // Checked before the result, because run reports a missing entry as storageFailed.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::optional<QString>();
    }
    if (!result) {
        co_return result.error();
    }
    co_return std::optional<QString>(job->textData());
}

QCoro::Task<Result<void>> KeyringSecretStore::write(QString service, QString key, QString secret) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    co_return co_await run(job);
}

QCoro::Task<Result<void>> KeyringSecretStore::remove(QString service, QString key) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    const Result<void> result = co_await run(job);
    // Removing an entry that is not there counts as success.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return Result<void>();
    }
    co_return result;
}
