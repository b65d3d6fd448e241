#pragma once

#include <QList>
#include <QMutex>

#include "ScriptedAnswers.h"
#include "TranscriptionEngine.h"

// A transcription engine for tests: answers with the request's scripted answer when it has
// one, else with the next scripted answer; remembers every call.
class ScriptedTranscriptionEngine : public TranscriptionEngine {
public:
    struct Call {
        qsizetype samples = 0;
        int sampleRate = 0;
        QString language;
        QStringList keyterms;
        QString model;
    };

    /// Answers from the file at path (see ScriptedAnswers).
    explicit ScriptedTranscriptionEngine(QString path);
    /// The answers given, in order.
    explicit ScriptedTranscriptionEngine(QList<EngineResult> answers);

    /// The next scripted answer.
    EngineResult transcribe(const AudioClip& audio, const QString& language,
                            const QStringList& keyterms, const QString& model) override;
    /// The request's own scripted answer when it has one, else the next scripted answer.
    EngineResult transcribe(const AudioClip& audio, const QString& language,
                            const QStringList& keyterms, const QString& model,
                            const EngineContext& context) override;
    /// Every call so far, in order.
    QList<Call> calls() const;

private:
    ScriptedAnswers m_answers;
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};
