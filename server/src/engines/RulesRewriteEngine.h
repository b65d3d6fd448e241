#pragma once

#include "DictationCleaner.h"
#include "RewriteEngine.h"

// Rewrites without a language model: "cleanup" applies the clean-up rules, "prompt" cleans
// and then frames the text as a request. Deterministic; ignores the model name.
class RulesRewriteEngine : public RewriteEngine {
public:
    explicit RulesRewriteEngine(const ProperNouns& nouns = ProperNouns::system());

    /// The rewritten text; 400 for an unknown mode.
    EngineResult rewrite(const QString& text, const QString& mode, const QString& source,
                         const QString& model) override;

private:
    DictationCleaner m_cleaner;
};
