#include "identity/ClerkKeySource.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>

#include "ServerLog.h"
#include "identity/RsaKey.h"

namespace {

constexpr qint64 freshMs = 5 * 60 * 1000;
constexpr qint64 retryMs = 10 * 1000;
constexpr int waitMs = 5000;
constexpr qint64 maxBytes = 256 * 1024;

}  // namespace

ClerkKeySource::ClerkKeySource(const QUrl& frontendApi, ServerLog& log, QObject* parent)
    : QObject(parent), m_log(log) {
    m_url = frontendApi;
    m_url.setPath(QStringLiteral("/.well-known/jwks.json"));
    m_clock.start();
}

void ClerkKeySource::start() {
    QMutexLocker lock(&m_mutex);
    m_fetching = true;
    m_lastAttempt = m_clock.elapsed();
    lock.unlock();
    fetch();
}

std::shared_ptr<const RsaKey> ClerkKeySource::key(const QString& kid) {
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.elapsed();
    const bool fresh = m_fetchedAt >= 0 && now - m_fetchedAt < freshMs;
    auto found = m_keys.value(kid);
    if (found && fresh) {
        return found;
    }
    if (!m_fetching && (!fresh || m_lastAttempt < 0 || now - m_lastAttempt >= retryMs)) {
        m_fetching = true;
        m_lastAttempt = now;
        QMetaObject::invokeMethod(this, &ClerkKeySource::fetch, Qt::QueuedConnection);
    }
    if (QThread::currentThread() != thread()) {
        const QDeadlineTimer deadline(waitMs);
        while (m_fetching && !deadline.hasExpired()) {
            m_fetched.wait(&m_mutex, deadline);
        }
    }
    return m_keys.value(kid);
}

void ClerkKeySource::fetch() {
    QNetworkRequest request(m_url);
    request.setTransferTimeout(10000);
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
            const QJsonArray list = QJsonDocument::fromJson(reply->readAll())
                                        .object()
                                        .value(QStringLiteral("keys"))
                                        .toArray();
            for (const QJsonValue& value : list) {
                const QJsonObject jwk = value.toObject();
                const QString use =
                    jwk.value(QStringLiteral("use")).toString(QStringLiteral("sig"));
                const QString alg =
                    jwk.value(QStringLiteral("alg")).toString(QStringLiteral("RS256"));
                auto key = RsaKey::fromJwk(jwk);
                if (key && use == QLatin1String("sig") && alg == QLatin1String("RS256") &&
                    !key->keyId().isEmpty()) {
                    keys.insert(key->keyId(), key);
                }
            }
        }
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
    if (ok) {
        m_keys = std::move(keys);
        m_fetchedAt = m_clock.elapsed();
    }
    m_fetching = false;
    m_fetched.wakeAll();
}
