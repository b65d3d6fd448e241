#pragma once

#include <QStringList>

#include "AudioClip.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "Resampler.h"

// Turns speech into text. Called on a worker thread; may block; must be safe to call from
// several workers at once (an engine that is not keeps one decoder per thread).
class TranscriptionEngine {
public:
    virtual ~TranscriptionEngine() = default;
    /// The recording, at the rate it was uploaded with, as this engine takes it: by default
    /// at 16 kHz. Runs on the engine's worker before transcribe, as converting takes time.
    virtual AudioClip prepare(const AudioClip& recorded) { return Resampler::resample(recorded); }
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
