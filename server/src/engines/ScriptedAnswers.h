#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include "EngineResult.h"

class QJsonValue;

// Answers written in advance for the scripted engines. One answer is JSON: a text ("hello"),
// {"text": "hello"}, or a failure {"status": 503, "error": "Model overloaded"}. A file holds
// {"answers": [...]}; they are used in order and the last one repeats. The file is read at
// every request, and a changed file starts again from its first answer, so a test can script
// the next dictation while the service runs.
class ScriptedAnswers {
public:
    /// Answers read from the file at path.
    explicit ScriptedAnswers(QString path);
    /// The answers given.
    explicit ScriptedAnswers(QList<EngineResult> answers);

    /// The next answer; thread-safe.
    EngineResult next();

    /// The answer a request header holds: a JSON object as above, else the text itself
    /// (UTF-8).
    static EngineResult fromHeader(const QByteArray& value);
    /// The answer one JSON value holds.
    static EngineResult fromJson(const QJsonValue& value);

private:
    const QString m_path;
    QList<EngineResult> m_answers;
    QByteArray m_fileContent;
    qsizetype m_next = 0;
    QMutex m_mutex;
};
