#pragma once

#include <QString>

#include "EngineContext.h"
#include "EngineResult.h"

// Rewrites text: mode "cleanup" (filler words, punctuation, spoken corrections) or "prompt"
// (a clear prompt for an AI); source "dictation" or "selection"; model "standard" or
// "extended". Called on a worker thread; may block; thread-safe.
class RewriteEngine {
public:
    virtual ~RewriteEngine() = default;
    virtual EngineResult rewrite(const QString& text, const QString& mode, const QString& source,
                                 const QString& model) = 0;
    /// The same, with what the request carries besides (a scripted answer); engines that
    /// need none of it keep this default.
    virtual EngineResult rewrite(const QString& text, const QString& mode, const QString& source,
                                 const QString& model, const EngineContext& /*context*/) {
        return rewrite(text, mode, source, model);
    }
};
