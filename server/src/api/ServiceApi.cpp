/*
 * Routes requests to the account, settings, events, transcribe and cleanup handlers. handle()
 * checks the path against a fixed method table, then the method, then the token (reusing one
 * verified earlier), and only then dispatches. The synchronous handlers return a response, which
 * handle() sends tagged with the user. Transcription and clean-up validate their input, queue the
 * engine call and return nothing, and the worker answers later. A full queue gets 503 at once. A
 * StorageFailure thrown by any handler becomes 507 when storage is full and 500 otherwise.
 */
#include "api/ServiceApi.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include "ServerConfig.h"
#include "ServerLog.h"
#include "api/EngineQueue.h"
#include "api/WavDecoder.h"
#include "identity/TokenVerifier.h"
#include "storage/EventStore.h"
#include "storage/SettingsStore.h"
#include "storage/StorageFailure.h"

namespace {

// These bound the transcribe keyterms query items: how many there may be, and how long each may be
// in UTF-16 units.
constexpr int maxKeyterms = 1000;
constexpr int maxKeytermLength = 200;
// The largest clean-up text in UTF-16 units; longer text gets 413.
constexpr int maxCleanupText = 100000;

// A test's answer for the scripted engines; the other engines ignore it.
const QByteArray scriptedAnswerHeader = QByteArrayLiteral("X-Voxlin-Scripted-Answer");
const QString standardModel = QStringLiteral("standard");
const QString extendedModel = QStringLiteral("extended");

// Sets the response's user to the token's user id. Every answer given after authentication passes
// through here, while the 404, 405 and 401 answers do not.
ApiResponse withUser(ApiResponse response, const QString& user) {
    response.user = user;
    return response;
}

// The JSON object of a body; none and the answer to give otherwise.
std::optional<QJsonObject> jsonObject(const QByteArray& body, qint64 limit,
                                      std::optional<ApiResponse>& refusal) {
    // The size check comes first, so an oversized body is never parsed.
    if (body.size() > limit) {
        refusal = ApiResponse::error(413, QStringLiteral("The request is too large."));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Arrays and scalars parse without error but are still refused here.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        refusal = ApiResponse::error(400, QStringLiteral("The request is not a JSON object."));
        return std::nullopt;
    }
    return document.object();
}

// One of the allowed texts in a JSON member; empty when it is missing or another value.
QString oneOf(const QJsonObject& object, const QString& key, const QStringList& allowed) {
    const QJsonValue value = object.value(key);
    // Matching is exact and case-sensitive, so "Cleanup" gives an empty string, and callers treat
    // that as invalid.
    return value.isString() && allowed.contains(value.toString()) ? value.toString() : QString();
}

// A result with text becomes 200 {"text": ...}. Otherwise the engine's status is kept only if it
// lies in 400–599, so a failed result with status 0 or 200 becomes 500. An empty error text falls
// back to the given sentence.
ApiResponse engineAnswer(const EngineResult& result, const QString& fallback) {
    if (result.text) {
        return ApiResponse::json({{QStringLiteral("text"), *result.text}});
    }
    const int status = result.status >= 400 && result.status <= 599 ? result.status : 500;
    return ApiResponse::error(status, result.error.isEmpty() ? fallback : result.error);
}

}  // namespace

ServiceApi::ServiceApi(const ServerConfig& config, TokenVerifier& tokens, SettingsStore& settings,
                       EventStore& events, EngineQueue& engineQueue, Engines engines,
                       EmailLookup emailOf, ServerLog& log)
    : m_config(config),
      m_tokens(tokens),
      m_settings(settings),
      m_events(events),
      m_engineQueue(engineQueue),
      m_engines(std::move(engines)),
      m_emailOf(std::move(emailOf)),
      m_log(log) {}

// The table is built once. An unknown path yields an empty list, which handle() answers with 404.
QByteArrayList ServiceApi::methodsOf(const QString& path) {
    static const QHash<QString, QByteArrayList> methods{
        {QStringLiteral("/account"), {"GET"}},  {QStringLiteral("/transcribe"), {"POST"}},
        {QStringLiteral("/cleanup"), {"POST"}}, {QStringLiteral("/settings"), {"GET", "POST"}},
        {QStringLiteral("/events"), {"POST"}},
    };
    return methods.value(path);
}

qint64 ServiceApi::bodyLimit(const ServerConfig& config, const QString& path) {
    // Only /transcribe gets the audio limit; every other path, known or not, gets the JSON limit.
    return path == QLatin1String("/transcribe") ? config.maxAudioBytes : config.maxJsonBytes;
}

ApiResponse ServiceApi::tooLarge(const QString& path) {
    return ApiResponse::error(413, path == QLatin1String("/transcribe")
                                       ? QStringLiteral("The recording is too large.")
                                       : QStringLiteral("The request is too large."));
}

void ServiceApi::handle(const ApiRequest& request, const Answer& answer) {
    const QByteArrayList allowed = methodsOf(request.path);
    // The path is checked first, so an unknown address gets 404 whatever its method or token.
    if (allowed.isEmpty()) {
        answer(ApiResponse::error(404, QStringLiteral("There is nothing at this address.")));
        return;
    }
    if (!allowed.contains(request.method)) {
        ApiResponse refusal =
            ApiResponse::error(405, QStringLiteral("This address does not accept %1 requests.")
                                        .arg(QString::fromLatin1(request.method)));
        // The header lists the permitted methods, for example "GET, POST" for /settings.
        refusal.headers.emplaceBack("Allow", allowed.join(", "));
        answer(refusal);
        return;
    }
    // A token verified when the request head arrived is reused. Only when there is none is the
    // Authorization header checked here.
    std::optional<VerifiedToken> verified = request.token;
    if (!verified) {
        const TokenVerifier::Outcome outcome = m_tokens.verify(request.header("Authorization"));
        if (!outcome.token) {
            answer(ApiResponse::error(401, TokenVerifier::message(outcome.refusal)));
            return;
        }
        verified = outcome.token;
    }
    const VerifiedToken& token = *verified;
    std::optional<ApiResponse> response;
    try {
        if (request.path == QLatin1String("/account")) {
            response = account(token);
        } else if (request.path == QLatin1String("/settings")) {
            response = settings(request, token);
        } else if (request.path == QLatin1String("/events")) {
            response = events(request, token);
        } else if (request.path == QLatin1String("/transcribe")) {
            response = transcribe(request, token, answer);
        } else {
            response = cleanup(request, token, answer);
        }
    } catch (const StorageFailure& failure) {
        m_log.write(
            QStringLiteral("Storage failure on %1: %2")
                .arg(ServerLog::escaped(request.path), QString::fromStdString(failure.what())));
        response =
            failure.full()
                ? ApiResponse::error(
                      507,
                      QStringLiteral("The service has no room to store this. Try again later."))
                : ApiResponse::error(
                      500,
                      QStringLiteral("The service could not reach its storage. Try again later."));
    }
    // An empty response means an engine job was queued and will answer from its worker. Answering
    // here as well would send two replies.
    if (response) {
        answer(withUser(*response, token.userId));
    }
}

// When a lookup is installed, its result replaces the token's e-mail even if it is empty, so a
// user unknown to the lookup gets 404.
ApiResponse ServiceApi::account(const VerifiedToken& token) {
    QString email = token.email;
    if (m_emailOf) {
        email = m_emailOf(token.userId).value_or(QString());
    }
    if (email.isEmpty()) {
        return ApiResponse::error(404, QStringLiteral("This account is not known to the service."));
    }
    return ApiResponse::json(
        {{QStringLiteral("email"), email}, {QStringLiteral("id"), token.userId}});
}

// Any request that is not GET is a POST, as methodsOf guarantees. The posted object is validated
// before it is saved, and the saved settings are returned.
ApiResponse ServiceApi::settings(const ApiRequest& request, const VerifiedToken& token) {
    if (request.method == "GET") {
        return ApiResponse::json(m_settings.read(token.userId));
    }
    std::optional<ApiResponse> refusal;
    const auto posted = jsonObject(request.body, m_config.maxJsonBytes, refusal);
    if (!posted) {
        return *refusal;
    }
    QString error;
    const auto fields = SettingsStore::parse(*posted, error);
    if (!fields) {
        return ApiResponse::error(400, error);
    }
    return ApiResponse::json(m_settings.save(token.userId, *fields));
}

ApiResponse ServiceApi::events(const ApiRequest& request, const VerifiedToken& token) {
    // The size is checked here rather than through jsonObject, because EventBatch::parse does its
    // own JSON parsing.
    if (request.body.size() > m_config.maxJsonBytes) {
        return ApiResponse::error(413, QStringLiteral("The request is too large."));
    }
    QString error;
    const auto batch = EventBatch::parse(request.body, error);
    if (!batch) {
        return ApiResponse::error(400, error);
    }
    m_events.store(token.userId, *batch);
    return ApiResponse::json({{QStringLiteral("received"), int(batch->size())}});
}

std::optional<ApiResponse> ServiceApi::transcribe(const ApiRequest& request,
                                                  const VerifiedToken& token,
                                                  const Answer& answer) {
    // Accepts a 2–3 letter code with an optional subtag of 2–8 letters or digits, such as "en" or
    // "pt-BR". An empty value means no language was given and is not checked.
    static const QRegularExpression languagePattern(
        QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})?$"));
    const QString language =
        request.query.queryItemValue(QStringLiteral("language"), QUrl::FullyDecoded);
    if (!language.isEmpty() && !languagePattern.match(language).hasMatch()) {
        return ApiResponse::error(400, QStringLiteral("The language code is not valid."));
    }
    const QString model =
        request.query.queryItemValue(QStringLiteral("cleanupModel"), QUrl::FullyDecoded);
    // hasQueryItem tells an absent item from an empty one. "?cleanupModel=" is refused, while no
    // item at all passes an empty model on to the engine.
    if (request.query.hasQueryItem(QStringLiteral("cleanupModel")) && model != standardModel &&
        model != extendedModel) {
        return ApiResponse::error(
            400, QStringLiteral("The model must be \"standard\" or \"extended\"."));
    }
    const QStringList keyterms =
        request.query.allQueryItemValues(QStringLiteral("keyterms"), QUrl::FullyDecoded);
    if (keyterms.size() > maxKeyterms) {
        return ApiResponse::error(
            400, QStringLiteral("Too many vocabulary entries (at most %1).").arg(maxKeyterms));
    }
    for (const QString& term : keyterms) {
        if (term.size() > maxKeytermLength) {
            return ApiResponse::error(
                400, QStringLiteral("A vocabulary entry is too long (at most %1 characters).")
                         .arg(maxKeytermLength));
        }
    }
    // read() does not resample, unlike decode(). The clip keeps its own rate and is handed to the
    // engine's prepare() on the worker.
    if (request.body.size() > m_config.maxAudioBytes) {
        return tooLarge(request.path);
    }
    WavDecoder::Outcome decoded = WavDecoder::read(request.body, m_config.maxAudioSeconds);
    if (!decoded.clip) {
        return ApiResponse::error(400, decoded.error);
    }
    if (!m_engines.transcription) {
        return ApiResponse::error(
            503, QStringLiteral("Transcription is not available on this service."));
    }
    // The engine and the clip are held through shared pointers and the other values are copied, so
    // the job stays valid after this handler returns.
    auto engine = m_engines.transcription;
    auto clip = std::make_shared<AudioClip>(std::move(*decoded.clip));
    const EngineContext context{request.header(scriptedAnswerHeader)};
    return runEngine(token.userId, answer, [engine, clip, language, keyterms, model, context] {
        return engine->transcribe(engine->prepare(*clip), language, keyterms, model, context);
    });
}

std::optional<ApiResponse> ServiceApi::cleanup(const ApiRequest& request,
                                               const VerifiedToken& token, const Answer& answer) {
    std::optional<ApiResponse> refusal;
    const auto body = jsonObject(request.body, m_config.maxJsonBytes, refusal);
    if (!body) {
        return refusal;
    }
    const QJsonValue text = body->value(QStringLiteral("text"));
    // All three members are read before any check. A missing or invalid one shows up below as an
    // empty string.
    const QString mode = oneOf(*body, QStringLiteral("mode"), {"cleanup", "prompt"});
    const QString source = oneOf(*body, QStringLiteral("source"), {"dictation", "selection"});
    const QString model = oneOf(*body, QStringLiteral("model"), {standardModel, extendedModel});
    if (!text.isString()) {
        return ApiResponse::error(400, QStringLiteral("The text to clean up is missing."));
    }
    // The length is checked before mode, source and model, so an overlong text gets 413 even when
    // those are invalid too.
    if (text.toString().size() > maxCleanupText) {
        return ApiResponse::error(413, QStringLiteral("The text is too long to clean up."));
    }
    if (mode.isEmpty() || source.isEmpty() || model.isEmpty()) {
        return ApiResponse::error(
            400, QStringLiteral("The clean-up request needs a valid \"mode\" (cleanup or prompt), "
                                "\"source\" (dictation or selection) and \"model\" (standard or "
                                "extended)."));
    }
    if (!m_engines.rewrite) {
        return ApiResponse::error(503,
                                  QStringLiteral("Clean-up is not available on this service."));
    }
    auto engine = m_engines.rewrite;
    const EngineContext context{request.header(scriptedAnswerHeader)};
    return runEngine(token.userId, answer,
                     [engine, text = text.toString(), mode, source, model, context] {
                         return engine->rewrite(text, mode, source, model, context);
                     });
}

std::optional<ApiResponse> ServiceApi::runEngine(const QString& userId, const Answer& answer,
                                                 std::function<EngineResult()> job) {
    // answer and userId are copied into the job, but the log is captured by reference. The
    // ServerLog must therefore outlive every job in the engine queue.
    ServerLog& log = m_log;
    const bool queued = m_engineQueue.submit([answer, job = std::move(job), userId, &log] {
        ApiResponse response;
        try {
            // A std::exception from the engine is logged and turned into a 500, so the client is
            // still answered.
            response = engineAnswer(job(), QStringLiteral("The request failed. Try again."));
        } catch (const std::exception& failure) {
            log.write(
                QStringLiteral("An engine failed: %1").arg(QString::fromStdString(failure.what())));
            response = ApiResponse::error(500, QStringLiteral("The request failed. Try again."));
        }
        answer(withUser(response, userId));
    });
    // A refused job never started, so the 503 is returned for handle() to send.
    if (!queued) {
        return ApiResponse::error(503,
                                  QStringLiteral("The service is busy. Try again in a moment."));
    }
    return std::nullopt;
}
