#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include "EngineConfig.h"
#include "RecordingLimit.h"

// Everything the service is told by its configuration file and command line.
struct ServerConfig {
    // Listening.
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 8787;
    /// "host:port" that the application reaches; it is the issuer of local session tokens and
    /// is what the publishable key encodes. Empty: the listening address and port.
    QString publicAddress;

    // Storage.
    /// Folder of the SQLite file, the generated keys and the log.
    QString dataDir;
    /// "sqlite:///path/file.db" or "postgresql://user:password@host:port/name"; empty: a
    /// SQLite file in dataDir.
    QString databaseUrl;

    // Identity.
    /// Address of a Clerk instance's Frontend API ("https://clerk.example.com"); empty: the
    /// service's own local identity signs users in.
    QString clerkFrontendApi;
    /// With Clerk: the "azp" claims accepted (the origins of the instance's own applications);
    /// a token naming another party is refused. Empty: any party, and tokens without one.
    QStringList clerkAuthorizedParties;
    /// PEM file of the local identity's RSA key; empty: generated in dataDir.
    QString identityKeyFile;
    /// File of the key that hashes client tokens and e-mail codes; empty: generated in dataDir.
    QString hashKeyFile;
    /// A fixed e-mail code accepted for every address: tests only.
    QString testEmailCode;
    int codeLifetimeSeconds = 600;
    int codeResendSeconds = 30;
    int codeMaxFailures = 3;
    /// Requests per address and ten seconds: sign-in and sign-up creations, code attempts.
    int signInCreationsPer10s = 5;
    int codeAttemptsPer10s = 3;
    /// Code attempts one account may make per hour, whatever the codes and addresses.
    int codeAttemptsPerAccountHour = 10;
    /// Proxies in front of the service whose X-Forwarded-For header names the client.
    QList<QHostAddress> trustedProxies;

    // Engines.
    EngineConfig engines;
    /// Files holding the API keys of the OpenAI-compatible servers; empty: no key.
    QString transcriptionKeyFile;
    QString rewriteKeyFile;

    // Limits.
    int requestWorkers = 4;
    int engineWorkers = 2;
    int engineQueue = 8;
    qint64 maxAudioBytes = 16 * 1024 * 1024;
    int maxAudioSeconds = maxRecordingSeconds;
    qint64 maxJsonBytes = 1024 * 1024;
    int maxEventsPerUser = 10000;
    qint64 maxEventBytesPerUser = 4 * 1024 * 1024;
    int maxConnections = 256;
    /// Request bodies being read at once, together.
    qint64 maxBodyMemory = 256 * 1024 * 1024;
    /// From the first byte of a request to the end of its head (and of its body, for a
    /// request without a session token).
    int headTimeoutSeconds = 10;
    /// Longest pause in a request body.
    int bodyTimeoutSeconds = 30;
    /// How long a kept-alive connection may wait for its next request.
    int idleTimeoutSeconds = 60;
    int shutdownGraceSeconds = 30;

    // Logging.
    /// Log file; empty: dataDir/voxlin-server.log; "-": standard error only.
    QString logFile;
};
