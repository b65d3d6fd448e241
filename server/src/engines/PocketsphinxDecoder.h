#pragma once

#include <QString>
#include <QVector>
#include <memory>
#include <optional>

struct cmd_ln_s;
struct ps_decoder_s;

// One pocketsphinx decoder with its models loaded (about 110 MB, half a second to load). Not
// thread-safe: one caller at a time.
class PocketsphinxDecoder {
public:
    /// Loads the acoustic model, language model and dictionary of modelDir (the layout of
    /// Debian's pocketsphinx-en-us); none, with error set, when they do not load.
    static std::unique_ptr<PocketsphinxDecoder> load(const QString& modelDir, QString& error);
    ~PocketsphinxDecoder();
    PocketsphinxDecoder(const PocketsphinxDecoder&) = delete;
    PocketsphinxDecoder& operator=(const PocketsphinxDecoder&) = delete;

    /// The words heard in samples (16 kHz mono), lower case; none when decoding fails.
    std::optional<QString> decode(const QVector<qint16>& samples);

private:
    PocketsphinxDecoder(cmd_ln_s* config, ps_decoder_s* decoder);

    cmd_ln_s* m_config;
    ps_decoder_s* m_decoder;
};
