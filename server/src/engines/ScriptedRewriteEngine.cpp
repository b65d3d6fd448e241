/*
 * Serves as a rewrite engine for tests. Each call is recorded under a mutex before answering, and
 * the answer comes from the request's header value when present, else from the shared
 * ScriptedAnswers sequence.
 */
#include "ScriptedRewriteEngine.h"

ScriptedRewriteEngine::ScriptedRewriteEngine(QString path) : m_answers(std::move(path)) {}

ScriptedRewriteEngine::ScriptedRewriteEngine(QList<EngineResult> answers)
    : m_answers(std::move(answers)) {}

EngineResult ScriptedRewriteEngine::rewrite(const QString& text, const QString& mode,
                                            const QString& source, const QString& model) {
    // An empty context has no scripted answer, so this form always draws from the sequence.
    return rewrite(text, mode, source, model, EngineContext{});
}

EngineResult ScriptedRewriteEngine::rewrite(const QString& text, const QString& mode,
                                            const QString& source, const QString& model,
                                            const EngineContext& context) {
    {
        const QMutexLocker lock(&m_mutex);
        // Calls are recorded even when the header answers, and the lock is released before next()
        // takes its own lock.
        m_calls.append({text, mode, source, model});
    }
    if (!context.scriptedAnswer.isEmpty()) {
        return ScriptedAnswers::fromHeader(context.scriptedAnswer);
    }
    return m_answers.next();
}

QList<ScriptedRewriteEngine::Call> ScriptedRewriteEngine::calls() const {
    const QMutexLocker lock(&m_mutex);
    return m_calls;
}
