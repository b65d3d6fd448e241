/*
 * Wraps one pocketsphinx decoder. load checks that the three model files exist, builds a
 * configuration pointing at them and creates the decoder, handing ownership of both to the object,
 * which frees them in its destructor. decode runs a whole recording through the decoder as a
 * single utterance and returns its best hypothesis.
 */
#include "PocketsphinxDecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {

// sphinxbase logs every model parameter to stderr; the service keeps its log for requests.
void silenceLibraryLog() {
    static std::once_flag once;
    // call_once switches the log off just once, even when several threads load decoders at the
    // same time.
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

}  // namespace

std::unique_ptr<PocketsphinxDecoder> PocketsphinxDecoder::load(const QString& modelDir,
                                                               QString& error) {
    silenceLibraryLog();
    const QDir dir(modelDir);
    const QByteArray hmm = QFile::encodeName(dir.filePath(QStringLiteral("en-us")));
    const QByteArray lm = QFile::encodeName(dir.filePath(QStringLiteral("en-us.lm.bin")));
    const QByteArray dict = QFile::encodeName(dir.filePath(QStringLiteral("cmudict-en-us.dict")));
    // Each path is checked before pocketsphinx sees it, so the error names the exact file that is
    // absent instead of reporting a generic load failure.
    for (const QByteArray& path : {hmm, lm, dict}) {
        if (!QFileInfo::exists(QFile::decodeName(path))) {
            error = QStringLiteral("The speech model is missing: %1").arg(QFile::decodeName(path));
            return nullptr;
        }
    }
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm",
                                   lm.constData(), "-dict", dict.constData(), nullptr);
    if (config == nullptr) {
        error = QStringLiteral("The speech model's settings were refused");
        return nullptr;
    }
    ps_decoder_t* decoder = ps_init(config);
    if (decoder == nullptr) {
        // The configuration was created here and no decoder exists to take it over, so this branch
        // must free it.
        cmd_ln_free_r(config);
        error = QStringLiteral("The speech model in %1 could not be loaded").arg(modelDir);
        return nullptr;
    }
    return std::unique_ptr<PocketsphinxDecoder>(new PocketsphinxDecoder(config, decoder));
}

PocketsphinxDecoder::PocketsphinxDecoder(cmd_ln_s* config, ps_decoder_s* decoder)
    : m_config(config), m_decoder(decoder) {}

PocketsphinxDecoder::~PocketsphinxDecoder() {
    // The decoder is freed before the configuration it was built from.
    ps_free(m_decoder);
    cmd_ln_free_r(m_config);
}

std::optional<QString> PocketsphinxDecoder::decode(const QVector<qint16>& samples) {
    // A fresh stream for every request: otherwise the noise estimate of the previous request
    // changes the result of this one.
    if (ps_start_stream(m_decoder) < 0 || ps_start_utt(m_decoder) < 0) {
        return std::nullopt;
    }
    const int searched =
        ps_process_raw(m_decoder, samples.constData(), size_t(samples.size()), FALSE, TRUE);
    if (ps_end_utt(m_decoder) < 0 || searched < 0) {
        return std::nullopt;
    }
    const char* hypothesis = ps_get_hyp(m_decoder, nullptr);
    // No hypothesis, as with silence, yields an empty text rather than a failure. simplified
    // collapses the spacing between words.
    return hypothesis == nullptr ? QString() : QString::fromUtf8(hypothesis).simplified();
}
