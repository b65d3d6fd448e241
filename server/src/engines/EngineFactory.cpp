/*
 * Maps the configured engine names to engine objects, matching the names exactly. For an
 * OpenAI-compatible server, the address, model and time-out are checked before its engine is
 * built. A bad setting is then reported through error before any request, instead of failing
 * later. Any name not matched yields no engine and an error that quotes it.
 */
#include "EngineFactory.h"

#include "OpenAiRewriteEngine.h"
#include "OpenAiTranscriptionEngine.h"
#include "PocketsphinxEngine.h"
#include "RulesRewriteEngine.h"
#include "ScriptedRewriteEngine.h"
#include "ScriptedTranscriptionEngine.h"

namespace {

// What an OpenAI-compatible server needs before the first request; empty when all is there.
QString missingFrom(const OpenAiEndpoint& server) {
    // The URL must be absolute, with an http or https scheme. The checks run in this order, and
    // only the first missing item is reported.
    if (!server.baseUrl.isValid() || server.baseUrl.isRelative() ||
        (server.baseUrl.scheme() != u"http" && server.baseUrl.scheme() != u"https")) {
        return QStringLiteral("an http or https address");
    }
    if (server.model.isEmpty()) {
        return QStringLiteral("a model name");
    }
    // Zero or negative time-outs are refused.
    if (server.timeoutMs <= 0) {
        return QStringLiteral("a positive time-out");
    }
    return {};
}

}  // namespace

std::unique_ptr<TranscriptionEngine> EngineFactory::transcription(const EngineConfig& config,
                                                                  QString& error) {
    const QString& kind = config.transcription;
    if (kind == u"pocketsphinx") {
        // The model directory is not checked here. It and error are handed to create as they are.
        return PocketsphinxEngine::create(config.pocketsphinxModelDir, error);
    }
    if (kind == u"openai") {
        if (const QString missing = missingFrom(config.transcriptionServer); !missing.isEmpty()) {
            error = QStringLiteral("The transcription server needs ") + missing;
            return nullptr;
        }
        return std::make_unique<OpenAiTranscriptionEngine>(config.transcriptionServer);
    }
    if (kind == u"scripted") {
        // The script path is passed as it is, even when empty.
        return std::make_unique<ScriptedTranscriptionEngine>(config.transcriptionScript);
    }
    error = QStringLiteral("Unknown transcription engine \"%1\"").arg(kind);
    return nullptr;
}

std::unique_ptr<RewriteEngine> EngineFactory::rewriting(const EngineConfig& config,
                                                        QString& error) {
    const QString& kind = config.rewriting;
    if (kind == u"rules") {
        return std::make_unique<RulesRewriteEngine>();
    }
    if (kind == u"openai") {
        if (const QString missing = missingFrom(config.rewritingServer); !missing.isEmpty()) {
            error = QStringLiteral("The rewriting server needs ") + missing;
            return nullptr;
        }
        return std::make_unique<OpenAiRewriteEngine>(config.rewritingServer);
    }
    if (kind == u"scripted") {
        return std::make_unique<ScriptedRewriteEngine>(config.rewritingScript);
    }
    error = QStringLiteral("Unknown rewriting engine \"%1\"").arg(kind);
    return nullptr;
}
