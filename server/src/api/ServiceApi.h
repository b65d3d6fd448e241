#pragma once

#include <functional>
#include <optional>

#include "api/Engines.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "identity/VerifiedToken.h"

class EngineQueue;
class EventStore;
class ServerLog;
class SettingsStore;
class TokenVerifier;
struct ServerConfig;

// The endpoints of the application's service client under the base address: "account",
// "transcribe", "cleanup", "settings" (GET and POST) and "events". Every request needs a
// valid session token. Handlers run on request workers; engine work goes to the engine queue
// and is answered from there.
class ServiceApi {
public:
    /// The e-mail address of a user of the local identity; none when unknown.
    using EmailLookup = std::function<std::optional<QString>(const QString& userId)>;

    ServiceApi(const ServerConfig& config, TokenVerifier& tokens, SettingsStore& settings,
               EventStore& events, EngineQueue& engineQueue, Engines engines, EmailLookup emailOf,
               ServerLog& log);

    /// The methods an address accepts; none when it is not one of these endpoints.
    static QByteArrayList methodsOf(const QString& path);
    /// The largest body of a request to that address, and the answer to a larger one.
    static qint64 bodyLimit(const ServerConfig& config, const QString& path);
    static ApiResponse tooLarge(const QString& path);

    /// Answers one request (storage failures become 500, a full disk 507). A request whose
    /// token was not verified as its head arrived has it verified here.
    void handle(const ApiRequest& request, const Answer& answer);

private:
    ApiResponse account(const VerifiedToken& token);
    ApiResponse settings(const ApiRequest& request, const VerifiedToken& token);
    ApiResponse events(const ApiRequest& request, const VerifiedToken& token);
    std::optional<ApiResponse> transcribe(const ApiRequest& request, const VerifiedToken& token,
                                          const Answer& answer);
    std::optional<ApiResponse> cleanup(const ApiRequest& request, const VerifiedToken& token,
                                       const Answer& answer);
    /// Queues an engine job that answers by itself; the 503 when the queue is full.
    std::optional<ApiResponse> runEngine(const QString& userId, const Answer& answer,
                                         std::function<EngineResult()> job);

    const ServerConfig& m_config;
    TokenVerifier& m_tokens;
    SettingsStore& m_settings;
    EventStore& m_events;
    EngineQueue& m_engineQueue;
    Engines m_engines;
    EmailLookup m_emailOf;
    ServerLog& m_log;
};
