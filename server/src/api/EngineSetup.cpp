/*
 * Fills each engine's API key from its key file into a copy of the configuration, so the server
 * config itself is never changed. It then asks the factory for the transcription engine and then
 * the rewriting engine. The first failing step stops the rest and leaves the message for the
 * operator.
 */
#include "api/EngineSetup.h"

#include <QFile>

#include "EngineFactory.h"

namespace {

// An empty path means there is no key file: this is a success and leaves the configured key as it
// was. The key read from a file is trimmed, so a final newline is dropped.
bool readKey(const QString& path, QString& key, QString& message) {
    if (path.isEmpty()) {
        return true;
    }
    QFile file(path);
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!file.open(QIODevice::ReadOnly)) {
        message = QStringLiteral("The key file %1 cannot be read.").arg(path);
        return false;
    }
    // The file is refused whenever its group or other users could read it, even though this
    // process could open it.
    if (file.permissions() & others) {
        message = QStringLiteral(
                      "The key file %1 may be read by other users; allow its owner "
                      "only (chmod 600).")
                      .arg(path);
        return false;
    }
    key = QString::fromUtf8(file.readAll()).trimmed();
    return true;
}

}  // namespace

bool EngineSetup::create(const ServerConfig& config, Engines& engines, QString& message) {
    EngineConfig engineConfig = config.engines;
    if (!readKey(config.transcriptionKeyFile, engineConfig.transcriptionServer.apiKey, message) ||
        !readKey(config.rewriteKeyFile, engineConfig.rewritingServer.apiKey, message)) {
        return false;
    }
    QString error;
    engines.transcription = EngineFactory::transcription(engineConfig, error);
    if (!engines.transcription) {
        message = error;
        return false;
    }
    engines.rewrite = EngineFactory::rewriting(engineConfig, error);
    if (!engines.rewrite) {
        message = error;
        return false;
    }
    return true;
}
