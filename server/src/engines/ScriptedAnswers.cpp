/*
 * Supplies canned engine results, either from a fixed list or from a JSON file, plus two parsers
 * that turn header bytes or a JSON value into an EngineResult. next() holds the mutex while it
 * rereads the file, rebuilds the list only when the bytes differ from the last read, and hands out
 * answers by an index that sticks at the last one.
 */
#include "ScriptedAnswers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

EngineResult malformed() {
    return EngineResult::failure(500, QStringLiteral("The scripted answer is malformed"));
}

}  // namespace

ScriptedAnswers::ScriptedAnswers(QString path) : m_path(std::move(path)) {}

ScriptedAnswers::ScriptedAnswers(QList<EngineResult> answers) : m_answers(std::move(answers)) {}

EngineResult ScriptedAnswers::next() {
    const QMutexLocker lock(&m_mutex);
    if (!m_path.isEmpty()) {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            return EngineResult::failure(500,
                                         QStringLiteral("The scripted answers could not be read"));
        }
        const QByteArray content = file.readAll();
        // An unchanged file keeps its position. Any byte change, even whitespace, restarts at the
        // first answer.
        if (content != m_fileContent) {
            m_fileContent = content;
            m_next = 0;
            m_answers.clear();
            // Unparsable JSON or a missing "answers" key yields an empty array, so next() then
            // reports that no answer is scripted.
            const QJsonValue list = QJsonDocument::fromJson(content).object().value(u"answers");
            for (const QJsonValue& answer : list.toArray()) {
                m_answers.append(fromJson(answer));
            }
        }
    }
    if (m_answers.isEmpty()) {
        return EngineResult::failure(500, QStringLiteral("No answer is scripted"));
    }
    // The index is clamped, not wrapped. With three answers, the fourth and fifth calls both
    // return the third one.
    const EngineResult answer = m_answers.at(qMin(m_next, m_answers.size() - 1));
    ++m_next;
    return answer;
}

EngineResult ScriptedAnswers::fromHeader(const QByteArray& value) {
    // Bytes that start with '{' but are not valid JSON parse to an empty object, so fromJson
    // reports the answer as malformed.
    if (value.trimmed().startsWith('{')) {
        return fromJson(QJsonDocument::fromJson(value).object());
    }
    return EngineResult::ok(QString::fromUtf8(value));
}

EngineResult ScriptedAnswers::fromJson(const QJsonValue& value) {
    if (value.isString()) {
        return EngineResult::ok(value.toString());
    }
    const QJsonObject object = value.toObject();
    if (object.value(u"text").isString()) {
        return EngineResult::ok(object.value(u"text").toString());
    }
    // A missing status reads as 0 and fails the 400–599 check. A value such as 503 with a string
    // error passes.
    const int status = object.value(u"status").toInt();
    if (status < 400 || status > 599 || !object.value(u"error").isString()) {
        return malformed();
    }
    return EngineResult::failure(status, object.value(u"error").toString());
}
