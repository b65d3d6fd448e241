#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QWaitCondition>

#include "identity/KeySource.h"

class ServerLog;

// The public keys of a Clerk instance, fetched from its Frontend API's JWKS
// ("/.well-known/jwks.json") and kept for five minutes. An unknown key id fetches again (at
// most every ten seconds), so that a rotated key is accepted at once. When a fetch fails,
// the keys already known stay in use. Lives on the main thread; key() runs on workers.
class ClerkKeySource : public QObject, public KeySource {
    Q_OBJECT

public:
    ClerkKeySource(const QUrl& frontendApi, ServerLog& log, QObject* parent = nullptr);

    /// Starts the first fetch.
    void start();
    std::shared_ptr<const RsaKey> key(const QString& kid) override;

private:
    void fetch();
    void finish(QHash<QString, std::shared_ptr<const RsaKey>> keys, bool ok);

    QUrl m_url;
    ServerLog& m_log;
    QNetworkAccessManager m_network;
    QElapsedTimer m_clock;
    QMutex m_mutex;
    QWaitCondition m_fetched;
    QHash<QString, std::shared_ptr<const RsaKey>> m_keys;
    qint64 m_fetchedAt = -1;
    qint64 m_lastAttempt = -1;
    bool m_fetching = false;
};
