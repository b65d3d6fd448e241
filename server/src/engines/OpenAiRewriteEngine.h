#pragma once

#include "OpenAiEndpoint.h"
#include "RewriteEngine.h"

// Rewrites through a server speaking the OpenAI-compatible "/chat/completions" interface,
// with a system prompt for each mode.
class OpenAiRewriteEngine : public RewriteEngine {
public:
    explicit OpenAiRewriteEngine(OpenAiEndpoint endpoint);

    /// The model's rewrite, trimmed; 400 for an unknown mode; a failure that names no
    /// upstream detail when the server cannot be reached, refuses or answers nonsense.
    EngineResult rewrite(const QString& text, const QString& mode, const QString& source,
                         const QString& model) override;

private:
    const OpenAiEndpoint m_endpoint;
};
