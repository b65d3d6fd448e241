/*
 * Rewrites without a language model: the cleaner handles both modes, and PromptFramer is added on
 * top for "prompt".
 */
#include "RulesRewriteEngine.h"

#include "PromptFramer.h"

RulesRewriteEngine::RulesRewriteEngine(const ProperNouns& nouns) : m_cleaner(nouns) {}

EngineResult RulesRewriteEngine::rewrite(const QString& text, const QString& mode,
                                         const QString& source, const QString& /*model*/) {
    // As in RewritePrompts, anything other than "selection" is treated as dictation.
    const bool dictated = source != u"selection";
    if (mode == u"cleanup") {
        return EngineResult::ok(m_cleaner.clean(text, dictated));
    }
    if (mode == u"prompt") {
        // Cleaning comes first, so the framer judges the cleaned text's first word and question
        // mark.
        return EngineResult::ok(PromptFramer::frame(m_cleaner.clean(text, dictated)));
    }
    return EngineResult::failure(400, QStringLiteral("Unknown rewriting mode"));
}
