/*
 * Serves as a transcription engine for tests. Each call's audio size, rate and options are
 * recorded under a mutex, and the answer comes from the request's header value when present, else
 * from the shared ScriptedAnswers sequence.
 */
#include "ScriptedTranscriptionEngine.h"

ScriptedTranscriptionEngine::ScriptedTranscriptionEngine(QString path)
    : m_answers(std::move(path)) {}

ScriptedTranscriptionEngine::ScriptedTranscriptionEngine(QList<EngineResult> answers)
    : m_answers(std::move(answers)) {}

EngineResult ScriptedTranscriptionEngine::transcribe(const AudioClip& audio,
                                                     const QString& language,
                                                     const QStringList& keyterms,
                                                     const QString& model) {
    // With an empty context there is no header answer, so this form always consumes the next
    // answer in the sequence.
    return transcribe(audio, language, keyterms, model, EngineContext{});
}

EngineResult ScriptedTranscriptionEngine::transcribe(const AudioClip& audio,
                                                     const QString& language,
                                                     const QStringList& keyterms,
                                                     const QString& model,
                                                     const EngineContext& context) {
    {
        const QMutexLocker lock(&m_mutex);
        // Only the sample count and rate are kept, not the samples, so a test can check what audio
        // arrived.
        m_calls.append({audio.samples.size(), audio.sampleRate, language, keyterms, model});
    }
    // A header answer leaves the sequence untouched, so the file's next answer is still waiting
    // for a later request.
    if (!context.scriptedAnswer.isEmpty()) {
        return ScriptedAnswers::fromHeader(context.scriptedAnswer);
    }
    return m_answers.next();
}

QList<ScriptedTranscriptionEngine::Call> ScriptedTranscriptionEngine::calls() const {
    // Returns a copy taken under the lock, so the caller's list stays stable while further calls
    // arrive.
    const QMutexLocker lock(&m_mutex);
    return m_calls;
}
