#include "ConfigLoader.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <functional>
#include <limits>
#include <utility>

namespace {

using Setter = std::function<bool(ServerConfig&, const QString&)>;

struct Option {
    QString name;
    QString valueName;
    QString description;
    Setter set;
};

Setter text(QString ServerConfig::*field) {
    return [field](ServerConfig& config, const QString& value) {
        config.*field = value;
        return true;
    };
}

template <typename Int>
Setter number(Int ServerConfig::*field, qint64 minimum, qint64 maximum) {
    return [=](ServerConfig& config, const QString& value) {
        bool ok = false;
        const qint64 parsed = value.trimmed().toLongLong(&ok);
        if (!ok || parsed < minimum || parsed > maximum) {
            return false;
        }
        config.*field = static_cast<Int>(parsed);
        return true;
    };
}

Setter endpoint(OpenAiEndpoint EngineConfig::*server, QString OpenAiEndpoint::*field) {
    return [=](ServerConfig& config, const QString& value) {
        config.engines.*server.*field = value.trimmed();
        return true;
    };
}

Setter endpoint(OpenAiEndpoint EngineConfig::*server, QUrl OpenAiEndpoint::*field) {
    return [=](ServerConfig& config, const QString& value) {
        const QUrl url(value.trimmed(), QUrl::StrictMode);
        if (!url.isValid() || url.isRelative()) {
            return false;
        }
        config.engines.*server.*field = url;
        return true;
    };
}

Setter timeout(OpenAiEndpoint EngineConfig::*server) {
    return [=](ServerConfig& config, const QString& value) {
        bool ok = false;
        const int seconds = value.trimmed().toInt(&ok);
        if (!ok || seconds < 1 || seconds > 3600) {
            return false;
        }
        (config.engines.*server).timeoutMs = seconds * 1000;
        return true;
    };
}

// The trimmed, non-empty items of a comma-separated value.
QStringList commaList(const QString& value) {
    QStringList items;
    for (const QString& item : value.split(QLatin1Char(','))) {
        if (!item.trimmed().isEmpty()) {
            items << item.trimmed();
        }
    }
    return items;
}

const QList<Option>& options() {
    static const QList<Option> table{
        {"listen", "address", "Address to listen on (default 127.0.0.1).",
         [](ServerConfig& config, const QString& value) {
             return config.listenAddress.setAddress(value.trimmed());
         }},
        {"port", "port", "Port to listen on; 0 picks a free one (default 8787).",
         number(&ServerConfig::port, 0, 65535)},
        {"public-address", "host:port",
         "Address the application reaches, when it is not the listening one.",
         text(&ServerConfig::publicAddress)},
        {"data-dir", "folder",
         "Folder of the database, the generated keys and the log "
         "(default $XDG_DATA_HOME/Voxlin/server).",
         text(&ServerConfig::dataDir)},
        {"database", "url",
         "sqlite:///path/file.db or postgresql://user:password@host:port/name "
         "(default: a SQLite file in the data folder).",
         text(&ServerConfig::databaseUrl)},
        {"clerk-frontend-api", "url",
         "Accept the session tokens of this Clerk instance instead of signing users in here.",
         text(&ServerConfig::clerkFrontendApi)},
        {"clerk-authorized-parties", "origins",
         "With Clerk, the \"azp\" claims accepted, separated by commas (default: any); a token "
         "from another application of the instance is refused.",
         [](ServerConfig& config, const QString& value) {
             config.clerkAuthorizedParties = commaList(value);
             return true;
         }},
        {"identity-key", "file", "PEM file of the key that signs session tokens.",
         text(&ServerConfig::identityKeyFile)},
        {"hash-key", "file", "File of the key that hashes client tokens and e-mail codes.",
         text(&ServerConfig::hashKeyFile)},
        {"test-email-code", "digits", "Accept this fixed e-mail code (tests only).",
         text(&ServerConfig::testEmailCode)},
        {"code-lifetime", "seconds", "How long an e-mail code stays valid (default 600).",
         number(&ServerConfig::codeLifetimeSeconds, 30, 86400)},
        {"code-resend", "seconds", "Least time between two codes to one address (default 30).",
         number(&ServerConfig::codeResendSeconds, 0, 3600)},
        {"code-max-failures", "count", "Wrong codes before a code is void (default 3).",
         number(&ServerConfig::codeMaxFailures, 1, 100)},
        {"sign-in-rate", "count",
         "Sign-ins and sign-ups one address may start per 10 seconds (default 5).",
         number(&ServerConfig::signInCreationsPer10s, 1, 100000)},
        {"code-attempt-rate", "count",
         "Code attempts one address may make per 10 seconds (default 3).",
         number(&ServerConfig::codeAttemptsPer10s, 1, 100000)},
        {"code-account-attempts", "count",
         "Code attempts one account may make per hour, across codes and addresses (default 10).",
         number(&ServerConfig::codeAttemptsPerAccountHour, 1, 100000)},
        {"trusted-proxy", "addresses",
         "Proxies whose X-Forwarded-For header names the client, separated by commas (default: "
         "none; the header is ignored).",
         [](ServerConfig& config, const QString& value) {
             config.trustedProxies.clear();
             for (const QString& item : commaList(value)) {
                 const QHostAddress address(item);
                 if (address.isNull()) {
                     return false;
                 }
                 config.trustedProxies << address;
             }
             return true;
         }},
        {"transcription-engine", "name",
         "The transcription engine: pocketsphinx (default), openai or scripted.",
         [](ServerConfig& config, const QString& value) {
             config.engines.transcription = value.trimmed();
             return true;
         }},
        {"rewrite-engine", "name", "The clean-up engine: rules (default), openai or scripted.",
         [](ServerConfig& config, const QString& value) {
             config.engines.rewriting = value.trimmed();
             return true;
         }},
        {"pocketsphinx-model", "folder", "The models of the offline recogniser.",
         [](ServerConfig& config, const QString& value) {
             config.engines.pocketsphinxModelDir = value;
             return true;
         }},
        {"transcription-url", "url",
         "Address of an OpenAI-compatible transcription server, up to its version (\"/v1\").",
         endpoint(&EngineConfig::transcriptionServer, &OpenAiEndpoint::baseUrl)},
        {"transcription-model", "name", "The transcription server's model.",
         endpoint(&EngineConfig::transcriptionServer, &OpenAiEndpoint::model)},
        {"transcription-extended-model", "name",
         "The transcription server's model for \"extended\" requests.",
         endpoint(&EngineConfig::transcriptionServer, &OpenAiEndpoint::extendedModel)},
        {"transcription-key-file", "file", "File holding the transcription server's API key.",
         text(&ServerConfig::transcriptionKeyFile)},
        {"transcription-timeout", "seconds", "Longest wait for the transcription server.",
         timeout(&EngineConfig::transcriptionServer)},
        {"rewrite-url", "url",
         "Address of an OpenAI-compatible chat server for clean-up, up to its version.",
         endpoint(&EngineConfig::rewritingServer, &OpenAiEndpoint::baseUrl)},
        {"rewrite-model", "name", "The clean-up server's model.",
         endpoint(&EngineConfig::rewritingServer, &OpenAiEndpoint::model)},
        {"rewrite-extended-model", "name", "The clean-up server's model for \"extended\".",
         endpoint(&EngineConfig::rewritingServer, &OpenAiEndpoint::extendedModel)},
        {"rewrite-key-file", "file", "File holding the clean-up server's API key.",
         text(&ServerConfig::rewriteKeyFile)},
        {"rewrite-timeout", "seconds", "Longest wait for the clean-up server.",
         timeout(&EngineConfig::rewritingServer)},
        {"transcription-script", "file", "Answers of the scripted transcription engine.",
         [](ServerConfig& config, const QString& value) {
             config.engines.transcriptionScript = value;
             return true;
         }},
        {"rewrite-script", "file", "Answers of the scripted clean-up engine.",
         [](ServerConfig& config, const QString& value) {
             config.engines.rewritingScript = value;
             return true;
         }},
        {"request-workers", "count", "Threads that answer requests (default 4).",
         number(&ServerConfig::requestWorkers, 1, 256)},
        {"engine-workers", "count", "Engine jobs run at once (default 2).",
         number(&ServerConfig::engineWorkers, 1, 256)},
        {"engine-queue", "count", "Engine jobs that may wait; more get 503 (default 8).",
         number(&ServerConfig::engineQueue, 0, 10000)},
        {"max-audio-bytes", "bytes", "Largest recording accepted (default 16 MiB).",
         number(&ServerConfig::maxAudioBytes, 1024, qint64(1) << 31)},
        {"max-audio-seconds", "seconds", "Longest recording accepted (default 300).",
         number(&ServerConfig::maxAudioSeconds, 1, 86400)},
        {"max-json-bytes", "bytes", "Largest JSON body accepted (default 1 MiB).",
         number(&ServerConfig::maxJsonBytes, 1024, qint64(1) << 30)},
        {"max-events-per-user", "count", "Usage events kept per user (default 10000).",
         number(&ServerConfig::maxEventsPerUser, 1, std::numeric_limits<int>::max())},
        {"max-event-bytes-per-user", "bytes",
         "Bytes of usage events kept per user, the oldest going first (default 4 MiB).",
         number(&ServerConfig::maxEventBytesPerUser, 1024, qint64(1) << 40)},
        {"max-connections", "count", "Open connections at once (default 256).",
         number(&ServerConfig::maxConnections, 1, 100000)},
        {"max-body-memory", "bytes",
         "Request bodies held at once, together; beyond it requests get 503 (default 256 MiB).",
         number(&ServerConfig::maxBodyMemory, 1024 * 1024, qint64(1) << 40)},
        {"head-timeout", "seconds",
         "Longest wait for a request's headers, and for a whole request without a session token "
         "(default 10).",
         number(&ServerConfig::headTimeoutSeconds, 1, 3600)},
        {"body-timeout", "seconds", "Longest pause in a request body (default 30).",
         number(&ServerConfig::bodyTimeoutSeconds, 1, 3600)},
        {"idle-timeout", "seconds",
         "How long an idle connection stays open for its next request (default 60).",
         number(&ServerConfig::idleTimeoutSeconds, 1, 86400)},
        {"shutdown-grace", "seconds", "How long a stop waits for requests in flight (default 30).",
         number(&ServerConfig::shutdownGraceSeconds, 0, 3600)},
        {"log-file", "file",
         "Log file; \"-\" logs to standard error only (default: voxlin-server.log in the data "
         "folder).",
         text(&ServerConfig::logFile)},
    };
    return table;
}

QString invalidValue(const QString& name, const QString& where) {
    return QStringLiteral("The value of \"%1\" %2 is not valid.").arg(name, where);
}

// QSettings splits unquoted values at commas into lists; a value is one text here.
QString settingText(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

bool readFile(const QString& path, ServerConfig& config, QString& message) {
    if (!QFileInfo(path).isReadable()) {
        message = QStringLiteral("The configuration file %1 cannot be read.").arg(path);
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        message = QStringLiteral("The configuration file %1 is malformed.").arg(path);
        return false;
    }
    const QString where = QStringLiteral("in %1").arg(path);
    for (const Option& option : options()) {
        if (!file.contains(option.name)) {
            continue;
        }
        if (!option.set(config, settingText(file.value(option.name)))) {
            message = invalidValue(option.name, where);
            return false;
        }
    }
    return true;
}

bool isLoopbackHost(const QString& host) {
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// https://, or http:// to this computer: what may carry a key or be trusted for keys.
bool isPrivateRoute(const QUrl& url) {
    return url.scheme() == QLatin1String("https") ||
           (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()));
}

bool validate(ServerConfig& config, QString& message) {
    if (config.dataDir.isEmpty()) {
        config.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Voxlin/server");
    }
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!config.testEmailCode.isEmpty() && !sixDigits.match(config.testEmailCode).hasMatch()) {
        message = QStringLiteral("The test e-mail code must have six digits.");
        return false;
    }
    if (!config.clerkFrontendApi.isEmpty()) {
        const QUrl url(config.clerkFrontendApi, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || !isPrivateRoute(url) || url.hasQuery() ||
            (!url.path().isEmpty() && url.path() != QLatin1String("/"))) {
            message = QStringLiteral(
                "The Clerk Frontend API address must be an https:// origin (http:// only on "
                "this computer).");
            return false;
        }
    }
    for (const auto& [name, server] :
         {std::pair{QStringLiteral("transcription"), &config.engines.transcriptionServer},
          std::pair{QStringLiteral("clean-up"), &config.engines.rewritingServer}}) {
        const QUrl& url = server->baseUrl;
        if (!url.isEmpty() && !isPrivateRoute(url)) {
            message = QStringLiteral(
                          "The %1 server must be an https:// address (http:// only on this "
                          "computer): its API key goes with every request.")
                          .arg(name);
            return false;
        }
    }
    static const QRegularExpression hostPort(QStringLiteral("^[A-Za-z0-9.\\-\\[\\]:]+:[0-9]+$"));
    if (!config.publicAddress.isEmpty() && !hostPort.match(config.publicAddress).hasMatch()) {
        message = QStringLiteral("The public address must be written host:port.");
        return false;
    }
    return true;
}

}  // namespace

QString ConfigLoader::defaultConfigFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Voxlin/voxlin-server.conf");
}

ConfigLoader::Outcome ConfigLoader::load(const QStringList& arguments, ServerConfig& config,
                                         QString& message) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The Voxlin reference service: transcription, clean-up, settings, usage "
                       "events and a local sign-in, on one port."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options."));
    const QCommandLineOption configOption(
        QStringLiteral("config"),
        QStringLiteral("Configuration file (default %1 when it exists).").arg(defaultConfigFile()),
        QStringLiteral("file"));
    parser.addOption(help);
    parser.addOption(configOption);
    for (const Option& option : options()) {
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    }
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        return Outcome::invalid;
    }
    if (parser.isSet(help)) {
        message = parser.helpText();
        return Outcome::help;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments()[0]);
        return Outcome::invalid;
    }
    const QString file = parser.isSet(configOption)               ? parser.value(configOption)
                         : QFileInfo::exists(defaultConfigFile()) ? defaultConfigFile()
                                                                  : QString();
    if (!file.isEmpty() && !readFile(file, config, message)) {
        return Outcome::invalid;
    }
    for (const Option& option : options()) {
        for (const QString& value : parser.values(option.name)) {
            if (!option.set(config, value)) {
                message = invalidValue(option.name, QStringLiteral("on the command line"));
                return Outcome::invalid;
            }
        }
    }
    return validate(config, message) ? Outcome::run : Outcome::invalid;
}
