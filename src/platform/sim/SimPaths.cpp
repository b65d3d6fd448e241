#include "SimPaths.h"

#include <QDir>

SimPaths::SimPaths() {
    for (const char* sub : {"config", "data", "tmp"}) {
        QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
    }
}

QString SimPaths::configHome() const {
    return m_root.filePath(QStringLiteral("config"));
}
QString SimPaths::dataHome() const {
    return m_root.filePath(QStringLiteral("data"));
}
QString SimPaths::temporaryDirectory() const {
    return m_root.filePath(QStringLiteral("tmp"));
}
