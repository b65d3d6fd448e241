#pragma once

#include "OpenAiEndpoint.h"
#include "TranscriptionEngine.h"

// Forwards recordings to a server speaking the OpenAI-compatible "/audio/transcriptions"
// interface (hosted services, whisper servers): the WAV as a multipart upload, the language,
// and the key terms as the prompt that steers spelling.
class OpenAiTranscriptionEngine : public TranscriptionEngine {
public:
    explicit OpenAiTranscriptionEngine(OpenAiEndpoint endpoint);

    /// The server's transcript, trimmed; a failure that names no upstream detail when the
    /// server cannot be reached, refuses or answers nonsense.
    EngineResult transcribe(const AudioClip& audio, const QString& language,
                            const QStringList& keyterms, const QString& model) override;

private:
    const OpenAiEndpoint m_endpoint;
};
