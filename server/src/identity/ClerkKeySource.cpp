/*
 * Shares one cache of signing keys between worker threads that ask for a key id and the owning
 * thread, where the HTTP fetch and its completion run. All state is guarded by m_mutex: key
 * decides whether to queue a fetch, beginFetch marks one in flight, and finish stores the outcome,
 * wakes waiting workers and emits fetched.
 */
#include "identity/ClerkKeySource.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>

#include "ServerLog.h"
#include "WallClock.h"
#include "identity/JwkSet.h"
#include "identity/RsaKey.h"

namespace {

constexpr qint64 freshMs = 5 * 60 * 1000;
constexpr qint64 unknownKeyRetryMs = 10 * 1000;
constexpr qint64 firstBackOffMs = 5 * 1000;
constexpr qint64 maxBackOffMs = 60 * 1000;
constexpr int waitMs = 5000;
constexpr qint64 maxBytes = 256 * 1024;

}  // namespace

ClerkKeySource::ClerkKeySource(const QUrl& frontendApi, const WallClock& clock, ServerLog& log,
                               QObject* parent)
    : QObject(parent), m_clock(clock), m_log(log) {
    m_url = frontendApi;
    m_url.setPath(QStringLiteral("/.well-known/jwks.json"));
}

void ClerkKeySource::start() {
    QMutexLocker lock(&m_mutex);
    beginFetch(m_clock.nowMs());
}

std::shared_ptr<const RsaKey> ClerkKeySource::key(const QString& kid) {
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.nowMs();
    const bool fresh = m_fetchedAt >= 0 && now - m_fetchedAt < freshMs;
    auto found = m_keys.value(kid);
    // Fresh means fetched under five minutes ago; an m_fetchedAt of -1 means never. During a
    // back-off (now < m_retryAt), the answer is whatever is known, null for an unknown id.
    if ((found && fresh) || now < m_retryAt) {
        return found;
    }
    // An unknown id with a fresh set refetches only once ten seconds have passed since the last
    // attempt; a miss 3 s after a fetch starts none.
    if (!m_fetching && (!fresh || m_lastAttempt < 0 || now - m_lastAttempt >= unknownKeyRetryMs)) {
        beginFetch(now);
    }
    // A slow endpoint holds up only the tokens it could change the answer for.
    if (found || QThread::currentThread() == thread()) {
        return found;
    }
    const QDeadlineTimer deadline(waitMs);
    while (m_fetching && !deadline.hasExpired()) {
        // wait releases m_mutex while blocked so finish can take it. The deadline bounds the whole
        // wait to five seconds.
        m_fetched.wait(&m_mutex, deadline);
    }
    return m_keys.value(kid);
}

bool ClerkKeySource::fetching() {
    QMutexLocker lock(&m_mutex);
    return m_fetching;
}

void ClerkKeySource::beginFetch(qint64 now) {
    m_fetching = true;
    m_lastAttempt = now;
    // Queued so that fetch runs on this object's thread, where m_network lives, even when key()
    // calls from a worker.
    QMetaObject::invokeMethod(this, &ClerkKeySource::fetch, Qt::QueuedConnection);
}

void ClerkKeySource::fetch() {
    QNetworkRequest request(m_url);
    request.setTransferTimeout(10000);
    // Redirects are not followed, so a 3xx ends with a status other than 200 and counts as a
    // failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QHash<QString, std::shared_ptr<const RsaKey>> keys;
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            keys = JwkSet::signingKeys(reply->readAll());
        }
        // A 200 that yields no signing key is a failure too, so the known set is never replaced by
        // an empty one.
        const bool ok = !keys.isEmpty();
        if (!ok) {
            m_log.write(QStringLiteral("The signing keys of %1 could not be fetched (HTTP %2, %3).")
                            .arg(m_url.toString())
                            .arg(status)
                            .arg(reply->errorString()));
        }
        finish(std::move(keys), ok);
    });
}

void ClerkKeySource::finish(QHash<QString, std::shared_ptr<const RsaKey>> keys, bool ok) {
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.nowMs();
    if (ok) {
        m_keys = std::move(keys);
        m_fetchedAt = now;
        m_failures = 0;
        m_retryAt = 0;
    } else {
        // 5 s, 10 s, 20 s, 40 s, then a minute.
        m_failures = qMin(m_failures + 1, 5);
        // m_failures is capped at 5, so the shift is at most 4: 5 s << 4 is 80 s, limited to 60 s.
        m_retryAt = now + qMin(firstBackOffMs << (m_failures - 1), maxBackOffMs);
    }
    m_fetching = false;
    m_fetched.wakeAll();
    // Unlocked before emitting so that connected slots can call key() or fetching() without
    // blocking on the held mutex.
    lock.unlock();
    emit fetched(ok);
}
