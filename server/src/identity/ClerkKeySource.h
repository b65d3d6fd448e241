#pragma once

#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QWaitCondition>

#include "identity/KeySource.h"

class ServerLog;
class WallClock;

// The public keys of a Clerk instance, fetched from its Frontend API's JWKS
// ("/.well-known/jwks.json") and kept for five minutes. An unknown key id fetches again (at
// most every ten seconds), so that a rotated key is accepted at once. One fetch at a time:
// a known key serves while its set is refreshed, and only an unknown key id waits for the
// fetch in flight. After a failed fetch the endpoint is left alone for a back-off that grows
// from 5 s to a minute; meanwhile the keys already known stay in use and an unknown key id is
// refused at once. Lives on the main thread; key() runs on workers.
class ClerkKeySource : public QObject, public KeySource {
    Q_OBJECT

public:
    ClerkKeySource(const QUrl& frontendApi, const WallClock& clock, ServerLog& log,
                   QObject* parent = nullptr);

    /// Starts the first fetch.
    void start();
    std::shared_ptr<const RsaKey> key(const QString& kid) override;
    /// Whether a fetch is on its way.
    bool fetching();

signals:
    /// A fetch ended; ok when it brought keys.
    void fetched(bool ok);

private:
    /// Marks a fetch as on its way and starts it on the main thread; m_mutex held.
    void beginFetch(qint64 now);
    void fetch();
    void finish(QHash<QString, std::shared_ptr<const RsaKey>> keys, bool ok);

    QUrl m_url;
    const WallClock& m_clock;
    ServerLog& m_log;
    QNetworkAccessManager m_network;
    QMutex m_mutex;
    QWaitCondition m_fetched;
    QHash<QString, std::shared_ptr<const RsaKey>> m_keys;
    qint64 m_fetchedAt = -1;
    qint64 m_lastAttempt = -1;
    /// Failed fetches in a row, and when the next may start.
    int m_failures = 0;
    qint64 m_retryAt = 0;
    bool m_fetching = false;
};
