/*
 * Sets up a service for one test. Scripted engines fill in any engine the caller leaves out. The
 * config is set for fast local tests, and the caller may adjust it. With the environment variable
 * set, a fresh PostgreSQL database is created here and dropped in the destructor. The log and
 * server are made only after config and database are final. The destructor resets the server
 * before dropping its database.
 */
#include "ServerFixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "identity/Random.h"

namespace {

// Runs one statement on the administrative database.
void administer(const QString& adminUrl, const QString& statement) {
    // The admin URL supplies host, port (5432 when absent), user, password and database name (the
    // path without its leading slash). The connection lives in an inner scope, so every
    // QSqlDatabase copy is gone before removeDatabase drops the named connection.
    const QUrl url(adminUrl);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
        if (!db.open() || !QSqlQuery(db).exec(statement)) {
            qFatal("PostgreSQL: %s", qPrintable(db.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
}

}  // namespace

ServerFixture::ServerFixture(std::function<void(ServerConfig&)> adjust, Engines given)
    : transcriber(std::make_shared<ScriptedTranscriptionEngine>(
          QList<EngineResult>{EngineResult::ok(QStringLiteral("scripted transcript"))})),
      rewriter(std::make_shared<ScriptedRewriteEngine>(
          QList<EngineResult>{EngineResult::ok(QStringLiteral("scripted rewrite"))})),
      engines(std::move(given)) {
    // Engines given by the caller win; the scripted ones stay reachable through transcriber and
    // rewriter either way.
    if (!engines.transcription) {
        engines.transcription = transcriber;
    }
    if (!engines.rewrite) {
        engines.rewrite = rewriter;
    }
    config.listenAddress = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free port; the chosen one is copied back after start.
    config.port = 0;
    config.dataDir = dir.path() + QStringLiteral("/data");
    config.testEmailCode = QStringLiteral("424242");
    config.codeResendSeconds = 0;
    config.signInCreationsPer10s = 1000;
    config.codeAttemptsPer10s = 1000;
    config.codeAttemptsPerAccountHour = 1000;
    // adjust runs after the defaults, so it can override any of them, and before the database and
    // server exist.
    if (adjust) {
        adjust(config);
    }
    if (qEnvironmentVariableIsSet("VOXLIN_TEST_POSTGRES")) {
        createPostgresDatabase(qEnvironmentVariable("VOXLIN_TEST_POSTGRES"));
    }
    m_log = std::make_unique<ServerLog>(dir.path() + QStringLiteral("/server.log"), false);
    start();
    // A restart comes back on the same port, so that the token issuer stays the same.
    config.port = m_server->port();
}

ServerFixture::~ServerFixture() {
    m_server.reset();
    dropPostgresDatabase();
}

void ServerFixture::createPostgresDatabase(const QString& adminUrl) {
    m_adminUrl = adminUrl;
    // The name is ours (hex digits), never outside input.
    m_postgresName = Random::id(QStringLiteral("voxlin_test_"));
    administer(adminUrl, QStringLiteral("CREATE DATABASE %1").arg(m_postgresName));
    QUrl url(adminUrl);
    // The database URL keeps the admin server and credentials and swaps in the new database name.
    url.setPath(QLatin1Char('/') + m_postgresName);
    config.databaseUrl = url.toString();
}

void ServerFixture::dropPostgresDatabase() {
    if (!m_postgresName.isEmpty()) {
        administer(m_adminUrl, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_postgresName));
    }
}

void ServerFixture::start() {
    // m_log is declared before m_server, so the log is destroyed after the server that writes to
    // it.
    m_server = std::make_unique<Server>(config, engines, clock, *m_log);
    QString message;
    if (!m_server->start(message)) {
        qFatal("the service did not start: %s", qPrintable(message));
    }
}

QString ServerFixture::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port());
}

void ServerFixture::restart() {
    m_server.reset();
    start();
}

QStringList ServerFixture::logLines() const {
    QFile file(dir.path() + QStringLiteral("/server.log"));
    // A missing log leaves nothing to read, so the result is an empty list.
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
