#include "ServerLog.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QUrl>
#include <cstdio>

ServerLog::ServerLog(const QString& filePath, bool echo) : m_echo(echo) {
    if (filePath.isEmpty()) {
        return;
    }
    m_file.setFileName(filePath);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QString ServerLog::escaped(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "/!$&'()*+,;=:@"));
}

void ServerLog::write(const QString& line) {
    const QByteArray text =
        (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line)
            .toUtf8() +
        '\n';
    QMutexLocker lock(&m_mutex);
    if (m_echo) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    }
    if (m_file.isOpen()) {
        m_file.write(text);
        m_file.flush();
    }
}
