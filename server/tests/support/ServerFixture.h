#pragma once

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "ScriptedRewriteEngine.h"
#include "ScriptedTranscriptionEngine.h"
#include "Server.h"
#include "ServerConfig.h"
#include "ServerLog.h"
#include "TestClock.h"
#include "api/Engines.h"

// A service on 127.0.0.1 in this process, with its own folder, the fixed test code, no
// waiting between codes and generous rate limits; scripted engines unless others are given.
// With VOXLIN_TEST_POSTGRES set to the URL of a PostgreSQL server's administrative database,
// each fixture gets a fresh database there instead of a SQLite file.
class ServerFixture {
public:
    explicit ServerFixture(std::function<void(ServerConfig&)> adjust = {}, Engines engines = {});
    ~ServerFixture();

    Server& server() { return *m_server; }
    /// "http://127.0.0.1:<port>".
    QString baseUrl() const;
    /// Stops the service and starts a new one on the same folder and port.
    void restart();
    /// The log's lines so far.
    QStringList logLines() const;

    QTemporaryDir dir;
    TestClock clock;
    ServerConfig config;
    std::shared_ptr<ScriptedTranscriptionEngine> transcriber;
    std::shared_ptr<ScriptedRewriteEngine> rewriter;
    Engines engines;

private:
    void start();
    void createPostgresDatabase(const QString& adminUrl);
    void dropPostgresDatabase();

    std::unique_ptr<ServerLog> m_log;
    std::unique_ptr<Server> m_server;
    QString m_adminUrl;
    QString m_postgresName;
};
