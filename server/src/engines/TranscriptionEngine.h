#pragma once

#include <QStringList>

#include "AudioClip.h"
#include "EngineContext.h"
#include "EngineResult.h"

// Turns speech into text. Called on a worker thread; may block; must be safe to call from
// several workers at once (an engine that is not keeps one decoder per thread).
class TranscriptionEngine {
public:
    virtual ~TranscriptionEngine() = default;
    /// The transcript; language is an ISO 639-1 code or empty (detect), keyterms the user's
    /// vocabulary, model "standard" or "extended" or empty.
    virtual EngineResult transcribe(const AudioClip& audio, const QString& language,
                                    const QStringList& keyterms, const QString& model) = 0;
    /// The same, with what the request carries besides (a scripted answer); engines that
    /// need none of it keep this default.
    virtual EngineResult transcribe(const AudioClip& audio, const QString& language,
                                    const QStringList& keyterms, const QString& model,
                                    const EngineContext& /*context*/) {
        return transcribe(audio, language, keyterms, model);
    }
};
