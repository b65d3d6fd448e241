#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <memory>

#include "ServerConfig.h"
#include "api/Engines.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "http/HttpLimits.h"

class ClerkKeySource;
class RequestAdmission;
class Database;
class EngineQueue;
class EventStore;
class HttpFrontend;
class KeySource;
class LocalIdentity;
class ServerLog;
class ServiceApi;
class SettingsStore;
class TokenVerifier;
class WallClock;

// The whole service: storage, identity (local or a Clerk instance), the service endpoints and
// the HTTP side, on one port. Requests are answered on a pool of workers; engine jobs on the
// bounded engine queue.
class Server : public QObject {
    Q_OBJECT

public:
    Server(ServerConfig config, Engines engines, const WallClock& clock, ServerLog& log,
           QObject* parent = nullptr);
    ~Server() override;

    /// Opens the database (migrating it), loads or makes the keys and starts listening;
    /// false and a message when any of it fails.
    bool start(QString& message);
    /// The port listened on.
    quint16 port() const;
    /// The issuer of the session tokens accepted ("http://127.0.0.1:8787" for the local
    /// identity, the Frontend API address for Clerk).
    QString issuer() const { return m_issuer; }
    /// The publishable key that points the application at the local identity; empty with
    /// Clerk.
    QString publishableKey() const;
    /// Stops listening, finishes the requests in flight (at most the grace time), then
    /// emits stopped().
    void stop();
    /// Requests received and not yet answered.
    int inFlight() const;
    /// Client connections still open as far as the service has seen.
    int openConnections() const;
    /// Engine jobs queued or running.
    int engineLoad() const;

    /// The local identity; null with Clerk.
    LocalIdentity* identity() const { return m_identity.get(); }
    Database* database() const { return m_database.get(); }
    HttpFrontend* frontend() const { return m_frontend; }

signals:
    void stopped();

private:
    void dispatch(ApiRequest request, Answer answer);
    HttpLimits httpLimits() const;
    bool startIdentity(QString& message);
    void purge();
    void finishStop();

    ServerConfig m_config;
    Engines m_engines;
    const WallClock& m_clock;
    ServerLog& m_log;
    QString m_issuer;
    QString m_publicAddress;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<EventStore> m_events;
    std::unique_ptr<KeySource> m_localKeys;
    ClerkKeySource* m_clerkKeys = nullptr;
    std::unique_ptr<TokenVerifier> m_verifier;
    std::unique_ptr<RequestAdmission> m_admission;
    std::unique_ptr<LocalIdentity> m_identity;
    std::unique_ptr<ServiceApi> m_service;
    HttpFrontend* m_frontend = nullptr;
    QTimer m_housekeeping;
    QTimer m_grace;
    bool m_stopping = false;
    bool m_stopped = false;
    // Declared last: destroyed first, so that no worker outlives what it uses.
    std::unique_ptr<EngineQueue> m_engineQueue;
    QThreadPool m_workers;
};
