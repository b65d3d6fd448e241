/*
 * Tests the scripted engines, which answer from a list or from a JSON file of answers, one per
 * call, repeating the last. A request's own context can override that script. Each case builds an
 * engine and calls rewrite or transcribe with empty arguments. It renders each EngineResult with
 * describe, so a whole sequence of answers compares as one string list. Files live in a
 * QTemporaryDir, and one case rewrites its file mid-run to show that a changed file starts the
 * sequence again. The last case checks that each call's arguments are recorded.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ScriptedRewriteEngine.h"
#include "ScriptedTranscriptionEngine.h"

namespace {

// Truncates, so a rewritten file holds only the new content. A failed open or a negative write
// count ends the whole run through qFatal instead of leaving a half-written script to be read.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// A result with text renders as "ok: <text>", otherwise as "<status>: <error>". An empty text
// still counts as present, so "" gives "ok: ", as the empty-text row expects.
QString describe(const EngineResult& result) {
    return result.text ? QStringLiteral("ok: ") + *result.text
                       : QStringLiteral("%1: %2").arg(result.status).arg(result.error);
}

}  // namespace

class TestScriptedEngines : public QObject {
    Q_OBJECT

private slots:
    // Two answers are scripted and three calls are made, so the third call shows that the last
    // answer, here the 503 failure, keeps coming once the list is used up.
    void answersInOrderAndRepeatsTheLast() {
        ScriptedRewriteEngine engine(
            QList<EngineResult>{EngineResult::ok(QStringLiteral("one")),
                                EngineResult::failure(503, QStringLiteral("Model overloaded"))});
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            seen << describe(engine.rewrite({}, {}, {}, {}));
        }
        QCOMPARE(seen, QStringList({"ok: one", "503: Model overloaded", "503: Model overloaded"}));
    }

    // An empty script fails on the first call with status 500 rather than giving text.
    void nothingScriptedIsAFailure() {
        ScriptedTranscriptionEngine engine(QList<EngineResult>{});
        QCOMPARE(engine.transcribe({}, {}, {}, {}).status, 500);
    }

    // Each row pairs a file's bytes with the describe() strings expected from as many calls. A
    // bare string and an object with "text" both give text, and an object with status and error
    // gives that failure. An object with status 200 and an error, and a bare number, are both
    // reported as malformed. Bytes that are not JSON give "No answer is scripted", checked with a
    // single call.
    void fileAnswers_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("texts and failures")
            << QByteArray(R"({"answers": ["hello", {"text": "world"},
                                          {"status": 429, "error": "Slow down"}]})")
            << QStringList({"ok: hello", "ok: world", "429: Slow down", "429: Slow down"});
        QTest::newRow("empty text")
            << QByteArray(R"({"answers": [""]})") << QStringList({"ok: ", "ok: "});
        QTest::newRow("malformed answer")
            << QByteArray(R"({"answers": [{"status": 200, "error": "x"}, 7]})")
            << QStringList({"500: The scripted answer is malformed",
                            "500: The scripted answer is malformed"});
        QTest::newRow("not JSON") << QByteArray("hello")
                                  << QStringList({"500: No answer is scripted"});
    }

    // The engine is built from the file's path. One call is made per expected answer, so each
    // row's repeated last entry checks that the last answer repeats.
    void fileAnswers() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, answers);
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("answers.json")), file);
        ScriptedTranscriptionEngine engine(dir.filePath(QStringLiteral("answers.json")));
        QStringList seen;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            seen << describe(engine.transcribe({}, {}, {}, {}));
        }
        QCOMPARE(seen, answers);
    }

    // A test scripts the next dictation by rewriting the file while the service runs.
    void changedFileStartsAgain() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("answers.json"));
        write(path, R"({"answers": ["first", "second"]})");
        ScriptedRewriteEngine engine(path);
        QCOMPARE(engine.rewrite({}, {}, {}, {}).text, QStringLiteral("first"));
        // After the rewrite, the next call answers from the new file's start ("third"), not from
        // the second position of either list.
        write(path, R"({"answers": ["third"]})");
        QCOMPARE(engine.rewrite({}, {}, {}, {}).text, QStringLiteral("third"));
        QCOMPARE(engine.rewrite({}, {}, {}, {}).text, QStringLiteral("third"));
        // With the file gone, the next call fails with 500.
        QFile::remove(path);
        QCOMPARE(engine.rewrite({}, {}, {}, {}).status, 500);
    }

    // Each row is a header value carried by a request's EngineContext. Plain bytes are read as
    // UTF-8 text, and a JSON object with text or with status and error is read as that answer. The
    // failure row shows that leading whitespace before the brace is accepted. A truncated object
    // is reported as malformed.
    void requestAnswerComesFirst_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("answer");
        QTest::newRow("text") << QByteArray("Hello there") << "ok: Hello there";
        QTest::newRow("UTF-8 text") << QByteArray("Gr\xc3\xbc\xc3\x9f dich") << "ok: Grüß dich";
        QTest::newRow("JSON text")
            << QByteArray(R"({"text": "line one\nline two"})") << "ok: line one\nline two";
        QTest::newRow("failure") << QByteArray(R"( {"status": 503, "error": "Busy"})")
                                 << "503: Busy";
        QTest::newRow("broken JSON")
            << QByteArray("{\"text\":") << "500: The scripted answer is malformed";
    }

    // Both engines are called through their base-class references with the EngineContext argument,
    // and the header's answer must beat the scripted "scripted" text in both. A context without a
    // header falls back to the script.
    void requestAnswerComesFirst() {
        QFETCH(QByteArray, header);
        QFETCH(QString, answer);
        ScriptedTranscriptionEngine transcription(
            QList<EngineResult>{EngineResult::ok(QStringLiteral("scripted"))});
        ScriptedRewriteEngine rewrite(
            QList<EngineResult>{EngineResult::ok(QStringLiteral("scripted"))});
        TranscriptionEngine& t = transcription;
        RewriteEngine& r = rewrite;
        QCOMPARE(describe(t.transcribe({}, {}, {}, {}, EngineContext{header})), answer);
        QCOMPARE(describe(r.rewrite({}, {}, {}, {}, EngineContext{header})), answer);
        // A request without its own answer takes the script's.
        QCOMPARE(describe(t.transcribe({}, {}, {}, {}, EngineContext{})), "ok: scripted");
    }

    // Checks the recorded Call. For transcription it checks the clip's sample count (8000 after
    // the resize), a rate of 16000 although the test sets none, the language, the keyterms and the
    // model. For rewrite it checks the four strings in argument order: text, mode, source, model.
    void remembersEveryCall() {
        ScriptedTranscriptionEngine transcription(
            QList<EngineResult>{EngineResult::ok(QStringLiteral("x"))});
        AudioClip clip;
        clip.samples.resize(8000);
        transcription.transcribe(clip, QStringLiteral("de"), {QStringLiteral("Acme")},
                                 QStringLiteral("extended"));
        QCOMPARE(transcription.calls().size(), 1);
        const ScriptedTranscriptionEngine::Call heard = transcription.calls().first();
        QCOMPARE(heard.samples, 8000);
        QCOMPARE(heard.sampleRate, 16000);
        QCOMPARE(heard.language, QStringLiteral("de"));
        QCOMPARE(heard.keyterms, QStringList{QStringLiteral("Acme")});
        QCOMPARE(heard.model, QStringLiteral("extended"));

        ScriptedRewriteEngine rewrite(QList<EngineResult>{EngineResult::ok(QStringLiteral("x"))});
        rewrite.rewrite(QStringLiteral("text"), QStringLiteral("prompt"),
                        QStringLiteral("selection"), QStringLiteral("standard"),
                        EngineContext{"answer"});
        QCOMPARE(rewrite.calls().size(), 1);
        const ScriptedRewriteEngine::Call asked = rewrite.calls().first();
        QCOMPARE(QStringList({asked.text, asked.mode, asked.source, asked.model}),
                 QStringList({"text", "prompt", "selection", "standard"}));
    }
};

QTEST_GUILESS_MAIN(TestScriptedEngines)
#include "tst_scriptedengines.moc"
