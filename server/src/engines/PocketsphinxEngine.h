#pragma once

#include <QMutex>
#include <memory>
#include <vector>

#include "PocketsphinxDecoder.h"
#include "TranscriptionEngine.h"

// The offline recogniser: CMU pocketsphinx with Debian's US English models. A decoder serves
// one request at a time, so requests borrow one from a pool; the pool grows to the number of
// requests that ever ran at once (one per busy worker thread) and every decoder is loaded
// only once. Decoders cannot share their models: pocketsphinx keeps search state in them.
class PocketsphinxEngine : public TranscriptionEngine {
public:
    /// An engine whose first decoder is already loaded, so that a broken model shows at
    /// start-up; none, with error set, when the model does not load.
    static std::unique_ptr<PocketsphinxEngine> create(const QString& modelDir, QString& error);

    /// The words heard, lower case, with the user's spelling of any key term heard; 422 for
    /// a language other than English. The model name is ignored.
    EngineResult transcribe(const AudioClip& audio, const QString& language,
                            const QStringList& keyterms, const QString& model) override;
    /// Decoders loaded so far.
    int decoderCount() const;

private:
    explicit PocketsphinxEngine(QString modelDir);
    std::unique_ptr<PocketsphinxDecoder> borrow();
    void giveBack(std::unique_ptr<PocketsphinxDecoder> decoder);

    const QString m_modelDir;
    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<PocketsphinxDecoder>> m_idle;
    int m_loaded = 0;
};
