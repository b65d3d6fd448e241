#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

// The service's log: timestamped lines on standard error and, when a file is given, appended
// to it (readable by the service's user only). Safe to use from any thread. Callers never
// pass tokens, passwords or the texts of requests.
class ServerLog {
public:
    /// filePath empty: standard error only. echo false keeps standard error quiet (tests).
    explicit ServerLog(const QString& filePath = {}, bool echo = true);

    /// False when the file could not be opened; the log then goes to standard error only.
    bool fileOpen() const { return m_file.isOpen(); }
    /// Writes one line.
    void write(const QString& line);
    /// A path or other outside text as it may appear in a line: percent-encoded, so that it
    /// can neither break the line nor pass for another.
    static QString escaped(const QString& text);

private:
    QMutex m_mutex;
    QFile m_file;
    bool m_echo;
};
