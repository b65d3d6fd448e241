#pragma once

#include <QList>
#include <QMutex>

#include "RewriteEngine.h"
#include "ScriptedAnswers.h"

// A rewriting engine for tests: answers with the request's scripted answer when it has one,
// else with the next scripted answer; remembers every call.
class ScriptedRewriteEngine : public RewriteEngine {
public:
    struct Call {
        QString text;
        QString mode;
        QString source;
        QString model;
    };

    /// Answers from the file at path (see ScriptedAnswers).
    explicit ScriptedRewriteEngine(QString path);
    /// The answers given, in order.
    explicit ScriptedRewriteEngine(QList<EngineResult> answers);

    /// The next scripted answer.
    EngineResult rewrite(const QString& text, const QString& mode, const QString& source,
                         const QString& model) override;
    /// The request's own scripted answer when it has one, else the next scripted answer.
    EngineResult rewrite(const QString& text, const QString& mode, const QString& source,
                         const QString& model, const EngineContext& context) override;
    /// Every call so far, in order.
    QList<Call> calls() const;

private:
    ScriptedAnswers m_answers;
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};
