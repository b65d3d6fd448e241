/*
 * Offline transcription through a pool of pocketsphinx decoders. create loads the first decoder to
 * prove the model works. Each transcribe borrows a decoder (an idle one, or a newly loaded one),
 * decodes 16 kHz audio, hands the decoder back and then restores the user's spelling of key terms.
 * The mutex guards only the idle list and the load counter, so the slow load and the decoding run
 * unlocked.
 */
#include "PocketsphinxEngine.h"

#include <QRegularExpression>

#include "Resampler.h"

namespace {

// Accepts no language, "en", and any "en-" or "en_" form in any case: "EN-us" and "en_GB" pass,
// while "eng" and "de" do not.
bool isEnglish(const QString& language) {
    return language.isEmpty() || language.compare(u"en", Qt::CaseInsensitive) == 0 ||
           language.startsWith(u"en-", Qt::CaseInsensitive) ||
           language.startsWith(u"en_", Qt::CaseInsensitive);
}

// The recogniser writes everything in lower case; a key term it heard ("acme") takes the
// user's spelling ("Acme").
QString spelledAsTerms(QString text, const QStringList& keyterms) {
    for (const QString& term : keyterms) {
        const QString simple = term.simplified();
        if (simple.isEmpty()) {
            continue;
        }
        // The lookarounds stop a match inside a longer word or an apostrophe form: for the term
        // "Acme", "acme corp" matches but "acmes" and "acme's" do not. Because the term is
        // simplified, "New   York" matches the decoder's single-spaced "new york".
        const QRegularExpression pattern(QStringLiteral("(?<![\\w'])") +
                                             QRegularExpression::escape(simple) +
                                             QStringLiteral("(?![\\w'])"),
                                         QRegularExpression::CaseInsensitiveOption);
        QString spelling = simple;
        // Backslashes are doubled because QString::replace with a regular expression reads a
        // backslash followed by a digit in the replacement as a captured-group reference.
        text.replace(pattern, spelling.replace(u'\\', QStringLiteral("\\\\")));
    }
    return text;
}

}  // namespace

std::unique_ptr<PocketsphinxEngine> PocketsphinxEngine::create(const QString& modelDir,
                                                               QString& error) {
    std::unique_ptr<PocketsphinxDecoder> first = PocketsphinxDecoder::load(modelDir, error);
    if (!first) {
        return nullptr;
    }
    std::unique_ptr<PocketsphinxEngine> engine(new PocketsphinxEngine(modelDir));
    engine->m_loaded = 1;
    engine->m_idle.push_back(std::move(first));
    return engine;
}

PocketsphinxEngine::PocketsphinxEngine(QString modelDir) : m_modelDir(std::move(modelDir)) {}

EngineResult PocketsphinxEngine::transcribe(const AudioClip& audio, const QString& language,
                                            const QStringList& keyterms, const QString& /*model*/) {
    if (!isEnglish(language)) {
        return EngineResult::failure(
            422, QStringLiteral("The offline recogniser understands only English"));
    }
    // Empty audio is answered at once without borrowing a decoder, so it can never trigger a load.
    if (audio.samples.isEmpty()) {
        return EngineResult::ok(QString());
    }
    std::unique_ptr<PocketsphinxDecoder> decoder = borrow();
    if (!decoder) {
        return EngineResult::failure(503, QStringLiteral("The speech model could not be loaded"));
    }
    // Audio at any other rate is converted to the 16 kHz that the decoder expects.
    const std::optional<QString> heard = audio.sampleRate == 16000
                                             ? decoder->decode(audio.samples)
                                             : decoder->decode(Resampler::resample(audio).samples);
    // The decoder goes back whether or not decoding succeeded, so a failed recording does not
    // shrink the pool.
    giveBack(std::move(decoder));
    if (!heard) {
        return EngineResult::failure(
            500, QStringLiteral("The recogniser could not process this recording"));
    }
    return EngineResult::ok(spelledAsTerms(*heard, keyterms));
}

int PocketsphinxEngine::decoderCount() const {
    const QMutexLocker lock(&m_mutex);
    return m_loaded;
}

std::unique_ptr<PocketsphinxDecoder> PocketsphinxEngine::borrow() {
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_idle.empty()) {
            // Takes the most recently returned decoder. Nothing removes decoders from the pool, so
            // they stay loaded for the engine's lifetime.
            std::unique_ptr<PocketsphinxDecoder> decoder = std::move(m_idle.back());
            m_idle.pop_back();
            return decoder;
        }
    }
    // Loading takes half a second; the other workers keep going meanwhile.
    QString error;
    std::unique_ptr<PocketsphinxDecoder> decoder = PocketsphinxDecoder::load(m_modelDir, error);
    if (decoder) {
        const QMutexLocker lock(&m_mutex);
        // Only a successful load is counted. A failed one is logged here, and transcribe turns it
        // into a 503.
        ++m_loaded;
    } else {
        qWarning("pocketsphinx: %s", qPrintable(error));
    }
    return decoder;
}

void PocketsphinxEngine::giveBack(std::unique_ptr<PocketsphinxDecoder> decoder) {
    const QMutexLocker lock(&m_mutex);
    m_idle.push_back(std::move(decoder));
}
