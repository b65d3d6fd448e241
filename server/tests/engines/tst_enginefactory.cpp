/*
 * Checks that EngineFactory builds the engine class named in the configuration and refuses
 * configurations it cannot run, reporting a given message. Each test starts from withServers,
 * which gives both server entries an address and the rewriting server a model, then changes only
 * the names or one field.
 */
#include <QTest>

#include "EngineFactory.h"
#include "OpenAiRewriteEngine.h"
#include "OpenAiTranscriptionEngine.h"
#include "PocketsphinxEngine.h"
#include "RulesRewriteEngine.h"
#include "ScriptedRewriteEngine.h"
#include "ScriptedTranscriptionEngine.h"

namespace {

// With these defaults the openai kinds have what the address and model checks in
// refusesWhatCannotRun require.
EngineConfig withServers() {
    EngineConfig config;
    config.transcriptionServer.baseUrl = QUrl(QStringLiteral("https://speech.example/v1"));
    config.rewritingServer.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/v1"));
    config.rewritingServer.model = QStringLiteral("chat-model");
    return config;
}

}  // namespace

class TestEngineFactory : public QObject {
    Q_OBJECT

private slots:
    void buildsTheNamedTranscriptionEngine_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pocketsphinx") << "pocketsphinx";
        QTest::newRow("openai") << "openai";
        QTest::newRow("scripted") << "scripted";
    }

    // On a null engine QVERIFY2 prints the factory's error. The pocketsphinx row relies on
    // EngineConfig's default model directory, since a missing directory is refused below.
    void buildsTheNamedTranscriptionEngine() {
        QFETCH(QString, kind);
        EngineConfig config = withServers();
        config.transcription = kind;
        QString error;
        const std::unique_ptr<TranscriptionEngine> engine =
            EngineFactory::transcription(config, error);
        QVERIFY2(engine, qPrintable(error));
        // The last branch covers "scripted".
        const bool right =
            kind == u"pocketsphinx" ? dynamic_cast<PocketsphinxEngine*>(engine.get()) != nullptr
            : kind == u"openai"
                ? dynamic_cast<OpenAiTranscriptionEngine*>(engine.get()) != nullptr
                : dynamic_cast<ScriptedTranscriptionEngine*>(engine.get()) != nullptr;
        QVERIFY(right);
    }

    void buildsTheNamedRewritingEngine_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("rules") << "rules";
        QTest::newRow("openai") << "openai";
        QTest::newRow("scripted") << "scripted";
    }

    void buildsTheNamedRewritingEngine() {
        QFETCH(QString, kind);
        EngineConfig config = withServers();
        config.rewriting = kind;
        QString error;
        const std::unique_ptr<RewriteEngine> engine = EngineFactory::rewriting(config, error);
        QVERIFY2(engine, qPrintable(error));
        const bool right =
            kind == u"rules"    ? dynamic_cast<RulesRewriteEngine*>(engine.get()) != nullptr
            : kind == u"openai" ? dynamic_cast<OpenAiRewriteEngine*>(engine.get()) != nullptr
                                : dynamic_cast<ScriptedRewriteEngine*>(engine.get()) != nullptr;
        QVERIFY(right);
    }

    // field names the configuration entry to change and value its new value. An empty field
    // changes nothing, so those rows fail on the engine name alone. error is the whole expected
    // message.
    void refusesWhatCannotRun_data() {
        QTest::addColumn<QString>("transcription");
        QTest::addColumn<QString>("rewriting");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown transcription") << "whisper"
                                               << "rules"
                                               << ""
                                               << ""
                                               << "Unknown transcription engine \"whisper\"";
        QTest::newRow("unknown rewriting") << "scripted"
                                           << "gpt"
                                           << ""
                                           << ""
                                           << "Unknown rewriting engine \"gpt\"";
        // An empty address and an ftp address both give the same message.
        QTest::newRow("no address") << "openai"
                                    << "rules"
                                    << "transcriptionUrl"
                                    << ""
                                    << "The transcription server needs an http or https address";
        QTest::newRow("other scheme") << "openai"
                                      << "rules"
                                      << "transcriptionUrl"
                                      << "ftp://speech.example/v1"
                                      << "The transcription server needs an http or https address";
        // Transcription is scripted here so that only the rewriting check can fail.
        QTest::newRow("no chat model") << "scripted"
                                       << "openai"
                                       << "rewritingModel"
                                       << ""
                                       << "The rewriting server needs a model name";
        // The expected message shows the factory appending en-us to the model directory.
        QTest::newRow("missing speech model") << "pocketsphinx"
                                              << "rules"
                                              << "modelDir"
                                              << "/nonexistent"
                                              << "The speech model is missing: /nonexistent/en-us";
    }

    void refusesWhatCannotRun() {
        QFETCH(QString, transcription);
        QFETCH(QString, rewriting);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, error);
        EngineConfig config = withServers();
        config.transcription = transcription;
        config.rewriting = rewriting;
        if (field == u"transcriptionUrl") {
            config.transcriptionServer.baseUrl = QUrl(value);
        } else if (field == u"rewritingModel") {
            config.rewritingServer.model = value;
        } else if (field == u"modelDir") {
            config.pocketsphinxModelDir = value;
        }
        QString transcriptionError;
        QString rewritingError;
        // The && short-circuits, so when transcription fails rewriting is never built and its
        // error stays empty. The comparison prefers the transcription error whenever one is set.
        const bool built = EngineFactory::transcription(config, transcriptionError) &&
                           EngineFactory::rewriting(config, rewritingError);
        QVERIFY(!built);
        QCOMPARE(transcriptionError.isEmpty() ? rewritingError : transcriptionError, error);
    }
};

QTEST_GUILESS_MAIN(TestEngineFactory)
#include "tst_enginefactory.moc"
