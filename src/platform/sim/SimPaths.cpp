/*
 * Creates four subfolders under the temporary root at construction, so every home path exists
 * before first use; each accessor just joins a name onto that root.
 */
#include "SimPaths.h"

#include <QDir>

SimPaths::SimPaths() {
    for (const char* sub : {"config", "data", "state", "tmp"}) {
        QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
    }
}

QString SimPaths::configHome() const {
    return m_root.filePath(QStringLiteral("config"));
}
QString SimPaths::dataHome() const {
    return m_root.filePath(QStringLiteral("data"));
}
QString SimPaths::stateHome() const {
    return m_root.filePath(QStringLiteral("state"));
}
QString SimPaths::temporaryDirectory() const {
    return m_root.filePath(QStringLiteral("tmp"));
}
