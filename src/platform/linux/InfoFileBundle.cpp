/*
 * Loads the information dictionary from a JSON file once, at construction, keeping the reason on
 * failure rather than stopping; every lookup then reads the resulting map, which stays empty when
 * loading failed.
 */
#include "InfoFileBundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/Log.h"

InfoFileBundle::InfoFileBundle() {
    m_path = qEnvironmentVariable("VOXLIN_INFO");
    if (m_path.isEmpty()) {
        m_path =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/voxlin/info.json");
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
    } else {
        QJsonParseError parseError;
        // Reads at most 1 MiB (1 << 20 bytes); only a top-level JSON object is accepted.
        const auto document = QJsonDocument::fromJson(file.read(1 << 20), &parseError);
        if (!document.isObject()) {
            m_error = parseError.errorString();
        } else {
            m_values = document.object().toVariantMap();
        }
    }
    if (!m_error.isEmpty()) {
        qCWarning(logGeneral).noquote()
            << "Voxlin: can't read the information file" << m_path << ":" << m_error;
    }
}

QString InfoFileBundle::bundleIdentifier() const {
    return m_values.value(QStringLiteral("CFBundleIdentifier")).toString();
}

QString InfoFileBundle::executablePath() const {
    // The executable path comes from Qt, not from the file.
    return QCoreApplication::applicationFilePath();
}
