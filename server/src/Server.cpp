#include "Server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QUrl>

#include "RequestAdmission.h"
#include "SecretFile.h"
#include "ServerLog.h"
#include "SystemdSocket.h"
#include "WallClock.h"
#include "api/EngineQueue.h"
#include "api/HealthCheck.h"
#include "api/ServiceApi.h"
#include "http/HttpFrontend.h"
#include "identity/ClerkKeySource.h"
#include "identity/LocalIdentity.h"
#include "identity/LocalKeySource.h"
#include "identity/Random.h"
#include "identity/RsaKey.h"
#include "identity/TokenVerifier.h"
#include "storage/Database.h"
#include "storage/EventStore.h"
#include "storage/Migrations.h"
#include "storage/SettingsStore.h"
#include "storage/StorageFailure.h"

namespace {

constexpr int housekeepingMs = 3600 * 1000;
constexpr qint64 headerAllowance = 64 * 1024;

bool isLoopback(const QString& host) {
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString hostOf(const QString& hostPort) {
    QString host = hostPort.left(hostPort.lastIndexOf(QLatin1Char(':')));
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    return host;
}

}  // namespace

Server::Server(ServerConfig config, Engines engines, const WallClock& clock, ServerLog& log,
               QObject* parent)
    : QObject(parent),
      m_config(std::move(config)),
      m_engines(std::move(engines)),
      m_clock(clock),
      m_log(log),
      m_engineQueue(std::make_unique<EngineQueue>(m_config.engineWorkers, m_config.engineQueue)) {
    m_workers.setMaxThreadCount(m_config.requestWorkers);
    // Each worker keeps a database connection; a thread that stays keeps it open.
    m_workers.setExpiryTimeout(-1);
    m_grace.setSingleShot(true);
    connect(&m_grace, &QTimer::timeout, this, &Server::finishStop);
    connect(&m_housekeeping, &QTimer::timeout, this, &Server::purge);
}

Server::~Server() {
    m_workers.waitForDone();
    m_engineQueue->waitForDone();
}

bool Server::start(QString& message) {
    // A socket unit decides where the service listens.
    const std::optional<int> handedOver = SystemdSocket::take();
    if (handedOver) {
        m_config.listenAddress = SystemdSocket::address(*handedOver);
    }
    if (!m_config.testEmailCode.isEmpty() && !m_config.listenAddress.isLoopback()) {
        message = QStringLiteral(
            "A test e-mail code lets anyone sign in as anyone: it is accepted only when the "
            "service listens on a loopback address (127.0.0.1 or ::1).");
        return false;
    }
    QDir().mkpath(m_config.dataDir);
    QFile::setPermissions(m_config.dataDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString sqlitePath = m_config.dataDir + QStringLiteral("/voxlin-server.db");
    m_database = Database::open(m_config.databaseUrl, sqlitePath, message);
    if (!m_database) {
        return false;
    }
    try {
        Migrations::apply(*m_database, m_clock);
    } catch (const StorageFailure& failure) {
        message = QStringLiteral("The database could not be prepared: %1")
                      .arg(QString::fromStdString(failure.what()));
        return false;
    }
    m_frontend = new HttpFrontend(httpLimits(), m_clock, m_log, this);
    if (handedOver ? !m_frontend->adopt(*handedOver, message)
                   : !m_frontend->listen(m_config.listenAddress, m_config.port, message)) {
        return false;
    }
    connect(m_frontend, &HttpFrontend::drained, this, &Server::finishStop);
    m_publicAddress = m_config.publicAddress;
    if (m_publicAddress.isEmpty()) {
        const QHostAddress address = m_config.listenAddress;
        const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                                 : address.toString();
        m_publicAddress = host + QLatin1Char(':') + QString::number(port());
    }
    if (!startIdentity(message)) {
        return false;
    }
    m_settings = std::make_unique<SettingsStore>(*m_database, m_clock);
    m_events = std::make_unique<EventStore>(*m_database, m_clock, m_config.maxEventsPerUser,
                                            m_config.maxEventBytesPerUser);
    ServiceApi::EmailLookup emailOf;
    if (m_identity) {
        LocalIdentity* identity = m_identity.get();
        emailOf = [identity](const QString& userId) {
            return identity->emailOf(userId);
        };
    }
    m_service = std::make_unique<ServiceApi>(m_config, *m_verifier, *m_settings, *m_events,
                                             *m_engineQueue, m_engines, emailOf, m_log);
    m_admission = std::make_unique<RequestAdmission>(m_config, *m_verifier, m_identity != nullptr);
    m_frontend->setHeadCheck([this](ApiRequest head, HttpFrontend::Decide decide) {
        m_workers.start([this, head = std::move(head), decide = std::move(decide)] {
            try {
                decide(m_admission->admit(head));
            } catch (const std::exception& failure) {
                m_log.write(QStringLiteral("A request head could not be checked: %1")
                                .arg(QString::fromStdString(failure.what())));
                HeadVerdict verdict;
                verdict.refusal =
                    ApiResponse::error(500, QStringLiteral("The service failed. Try again later."));
                decide(verdict);
            }
        });
    });
    m_frontend->setHandler([this](ApiRequest request, Answer answer) {
        dispatch(std::move(request), std::move(answer));
    });
    if (m_identity) {
        m_housekeeping.start(housekeepingMs);
    }
    m_log.write(QStringLiteral("Listening on %1:%2; database: %3; sign-in: %4")
                    .arg(m_config.listenAddress.toString())
                    .arg(port())
                    .arg(m_database->description(),
                         m_identity
                             ? QStringLiteral("local, publishable key %1").arg(publishableKey())
                             : QStringLiteral("Clerk at %1").arg(m_issuer)));
    if (!m_config.testEmailCode.isEmpty()) {
        m_log.write(QStringLiteral("A fixed e-mail code is accepted (test configuration)."));
    }
    return true;
}

bool Server::startIdentity(QString& message) {
    if (!m_config.clerkFrontendApi.isEmpty()) {
        const QUrl url(m_config.clerkFrontendApi);
        m_issuer = url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::StripTrailingSlash);
        m_clerkKeys = new ClerkKeySource(QUrl(m_issuer), m_clock, m_log, this);
        m_clerkKeys->start();
        m_verifier = std::make_unique<TokenVerifier>(*m_clerkKeys, m_issuer, m_clock,
                                                     m_config.clerkAuthorizedParties);
        return true;
    }
    const QString keyFile = m_config.identityKeyFile.isEmpty()
                                ? m_config.dataDir + QStringLiteral("/identity-key.pem")
                                : m_config.identityKeyFile;
    const auto pem = SecretFile::readOrCreate(
        keyFile, [] { return RsaKey::generate()->privatePem(); }, message);
    if (!pem) {
        return false;
    }
    std::shared_ptr<const RsaKey> key = RsaKey::fromPrivatePem(*pem);
    if (!key) {
        message =
            QStringLiteral("The key file %1 holds no RSA key of 2048 bits or more.").arg(keyFile);
        return false;
    }
    const QString hashFile = m_config.hashKeyFile.isEmpty()
                                 ? m_config.dataDir + QStringLiteral("/hash.key")
                                 : m_config.hashKeyFile;
    const auto hashKey = SecretFile::readOrCreate(
        hashFile, [] { return Random::bytes(32).toBase64(); }, message);
    if (!hashKey) {
        return false;
    }
    if (hashKey->trimmed().size() < 32) {
        message = QStringLiteral("The key file %1 is too short.").arg(hashFile);
        return false;
    }
    m_issuer = (isLoopback(hostOf(m_publicAddress)) ? QStringLiteral("http://")
                                                    : QStringLiteral("https://")) +
               m_publicAddress;
    m_localKeys = std::make_unique<LocalKeySource>(key);
    m_verifier = std::make_unique<TokenVerifier>(*m_localKeys, m_issuer, m_clock);
    m_identity = std::make_unique<LocalIdentity>(m_config, *m_database, key, m_issuer,
                                                 hashKey->trimmed(), m_clock, m_log);
    return true;
}

HttpLimits Server::httpLimits() const {
    HttpLimits limits;
    limits.maxBodyBytes = qMax(m_config.maxAudioBytes, m_config.maxJsonBytes) + headerAllowance;
    limits.maxBodyMemory = m_config.maxBodyMemory;
    limits.maxConnections = m_config.maxConnections;
    limits.headTimeoutMs = m_config.headTimeoutSeconds * 1000;
    limits.bodyTimeoutMs = m_config.bodyTimeoutSeconds * 1000;
    limits.idleTimeoutMs = m_config.idleTimeoutSeconds * 1000;
    limits.trustedProxies = m_config.trustedProxies;
    return limits;
}

quint16 Server::port() const {
    return m_frontend ? m_frontend->port() : 0;
}

QString Server::publishableKey() const {
    if (!m_identity) {
        return {};
    }
    return QStringLiteral("pk_test_") +
           QString::fromLatin1((m_publicAddress + QLatin1Char('$'))
                                   .toUtf8()
                                   .toBase64(QByteArray::OmitTrailingEquals));
}

int Server::inFlight() const {
    return m_frontend ? m_frontend->inFlight() : 0;
}

int Server::openConnections() const {
    return m_frontend ? m_frontend->openConnections() : 0;
}

int Server::engineLoad() const {
    return m_engineQueue->load();
}

void Server::dispatch(ApiRequest request, Answer answer) {
    m_workers.start([this, request = std::move(request), answer = std::move(answer)] {
        try {
            if (HealthCheck::serves(request.path)) {
                answer(HealthCheck::answer(request, *m_database));
            } else if (m_identity && LocalIdentity::serves(request.path)) {
                m_identity->handle(request, answer);
            } else {
                m_service->handle(request, answer);
            }
        } catch (const std::exception& failure) {
            m_log.write(
                QStringLiteral("A request failed: %1").arg(QString::fromStdString(failure.what())));
            answer(ApiResponse::error(500, QStringLiteral("The service failed. Try again later.")));
        }
    });
}

void Server::purge() {
    LocalIdentity* identity = m_identity.get();
    ServerLog& log = m_log;
    m_workers.start([identity, &log] {
        try {
            identity->purge();
        } catch (const StorageFailure& failure) {
            log.write(QStringLiteral("Housekeeping failed: %1")
                          .arg(QString::fromStdString(failure.what())));
        }
    });
}

void Server::stop() {
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    m_housekeeping.stop();
    m_log.write(QStringLiteral("Stopping; %1 requests in flight.").arg(inFlight()));
    if (!m_frontend) {
        QMetaObject::invokeMethod(this, &Server::finishStop, Qt::QueuedConnection);
        return;
    }
    m_grace.start(m_config.shutdownGraceSeconds * 1000);
    m_frontend->stop();
}

void Server::finishStop() {
    if (!m_stopping || m_stopped) {
        return;
    }
    m_stopped = true;
    m_grace.stop();
    emit stopped();
}
