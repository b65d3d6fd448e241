/*
 * Tests the Pocketsphinx engine with the en-US models installed on the system. Two recordings are
 * loaded once in initTestCase: a synthesised sentence and a read passage with its reference
 * transcript. All cases share one engine. Besides recognition quality, they check that results do
 * not depend on earlier or concurrent requests, that other sample rates are accepted, and that key
 * terms take the user's spelling. They also check how languages, empty audio and a missing model
 * directory are answered.
 */
#include <QFile>
#include <QTest>
#include <QThread>

#include "PocketsphinxEngine.h"
#include "Resampler.h"
#include "WavReader.h"
#include "WordErrorRate.h"

namespace {

const QString kModels = QStringLiteral("/usr/share/pocketsphinx/model/en-us");

// An unreadable file stops the whole run with qFatal, since no case can run without its audio.
AudioClip load(const QString& path) {
    const std::optional<AudioClip> clip = WavReader::read(path);
    if (!clip) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return *clip;
}

// Read speech of pocketsphinx-testdata and its reference transcript.
const QString kRealClip =
    QStringLiteral(POCKETSPHINX_TESTDATA "/sense_and_sensibility_01_austen_64kb-0920.wav");
const QString kRealText = QStringLiteral(
    "had he married a more a amiable woman he might have been made still more respectable than "
    "he was");

}  // namespace

class TestPocketsphinxEngine : public QObject {
    Q_OBJECT

private:
    // Always asks for "en" with no quality setting. A failed transcription aborts the run, so
    // callers can compare plain strings.
    QString heard(const AudioClip& clip, const QStringList& keyterms = {}) {
        const EngineResult result = m_engine->transcribe(clip, QStringLiteral("en"), keyterms, {});
        if (!result.text) {
            qFatal("transcription failed: %s", qPrintable(result.error));
        }
        return *result.text;
    }

    std::unique_ptr<PocketsphinxEngine> m_engine;
    AudioClip m_synthetic;
    AudioClip m_real;

private slots:
    // Runs once before all cases. A null engine fails here with the creation error, and both clips
    // must already be at 16 kHz.
    void initTestCase() {
        QString error;
        m_engine = PocketsphinxEngine::create(kModels, error);
        QVERIFY2(m_engine, qPrintable(error));
        m_synthetic = load(QStringLiteral(ENGINE_TEST_SPEECH "/dentist.wav"));
        m_real = load(kRealClip);
        QCOMPARE(m_synthetic.sampleRate, 16000);
        QCOMPARE(m_real.sampleRate, 16000);
    }

    void hearsASynthesisedSentence() {
        const QString text = heard(m_synthetic);
        // Checks word membership rather than exact text, so recognition errors on other words are
        // tolerated.
        for (const char* word : {"remind", "call", "dentist", "tomorrow", "morning"}) {
            QVERIFY2(WordErrorRate::words(text).contains(QLatin1String(word)), qPrintable(text));
        }
    }

    // About one word in four is wrong on clean read speech.
    void hearsReadSpeech() {
        const QString text = heard(m_real);
        const double rate = WordErrorRate::rate(kRealText, text);
        // The word error rate of the heard text against the reference may be at most 0.35, and one
        // key word must be heard.
        QVERIFY2(rate <= 0.35, qPrintable(QStringLiteral("%1: %2").arg(rate).arg(text)));
        QVERIFY2(text.contains(u"respectable"), qPrintable(text));
    }

    // A recording at 48 kHz is brought to the model's 16 kHz first.
    void hearsOtherSampleRates() {
        // Upsampled to 48 kHz, so the engine has to convert it back itself. "call" is not required
        // here.
        const AudioClip clip = Resampler::resample(m_synthetic, 48000);
        QCOMPARE(clip.sampleRate, 48000);
        const QString text = heard(clip);
        for (const char* word : {"remind", "dentist", "tomorrow", "morning"}) {
            QVERIFY2(WordErrorRate::words(text).contains(QLatin1String(word)), qPrintable(text));
        }
    }

    void spellsKeyTermsTheUsersWay() {
        // An empty key term beside "Dentist" must be ignored, and the heard word must use the
        // given capital. The lowercase check is case-sensitive.
        const QString text = heard(m_synthetic, {QStringLiteral("Dentist"), QStringLiteral("")});
        QVERIFY2(text.contains(u"Dentist"), qPrintable(text));
        QVERIFY2(!text.contains(u"dentist"), qPrintable(text));
    }

    // Each request starts afresh, whatever ran before it and on whichever thread.
    void answersDoNotDependOnEarlierRequests() {
        // Runs the synthetic clip again after the real one, then both clips at once on two
        // threads; each result must match its first serial run.
        const QString synthetic = heard(m_synthetic);
        const QString real = heard(m_real);
        QCOMPARE(heard(m_synthetic), synthetic);

        QString parallel[2];
        std::unique_ptr<QThread> threads[2] = {
            std::unique_ptr<QThread>(QThread::create([&] { parallel[0] = heard(m_real); })),
            std::unique_ptr<QThread>(QThread::create([&] { parallel[1] = heard(m_synthetic); })),
        };
        for (auto& thread : threads) {
            thread->start();
        }
        for (auto& thread : threads) {
            QVERIFY(thread->wait());
        }
        QCOMPARE(parallel[0], real);
        QCOMPARE(parallel[1], synthetic);
        // Two concurrent requests may leave at most two decoders behind in the engine.
        QVERIFY(m_engine->decoderCount() <= 2);
    }

    void languages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        // No language and "en-GB" are accepted; "de" and the three-letter "eng" are refused with
        // 422 and no text.
        QTest::newRow("none") << "" << 200;
        QTest::newRow("en-GB") << "en-GB" << 200;
        QTest::newRow("de") << "de" << 422;
        QTest::newRow("eng is not en") << "eng" << 422;
    }

    void languages() {
        QFETCH(QString, language);
        QFETCH(int, status);
        AudioClip silence;
        // A tenth of a second of zeros, so only the language check decides the outcome.
        silence.samples.fill(0, 1600);
        const EngineResult result = m_engine->transcribe(silence, language, {}, {});
        QCOMPARE(result.status, status);
        QCOMPARE(bool(result.text), status == 200);
    }

    void emptyAudioIsAnEmptyTranscript() {
        // Empty audio is a success with an empty transcript, not an error.
        const EngineResult result = m_engine->transcribe(AudioClip{}, {}, {}, {});
        QCOMPARE(result.text, QString());
    }

    void missingModelIsReported() {
        QString error;
        // Creation fails for a directory that does not exist, and the error names the path given.
        QVERIFY(!PocketsphinxEngine::create(QStringLiteral("/nonexistent/models"), error));
        QVERIFY(error.contains(u"/nonexistent/models"));
    }
};

QTEST_GUILESS_MAIN(TestPocketsphinxEngine)
#include "tst_pocketsphinxengine.moc"
