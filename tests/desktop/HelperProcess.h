#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

// A program started for a test, whose standard output is read line by line. It is killed,
// by its own pid, when the object goes.
class HelperProcess : public QObject {
    Q_OBJECT
public:
    HelperProcess(const QString& program, const QStringList& arguments, QObject* parent = nullptr);
    ~HelperProcess() override;

    /// True once the program runs.
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    /// Every line printed so far.
    QStringList lines() const { return m_lines; }
    /// Waits, with a bound, for a line starting with the prefix after the first skip lines;
    /// returns it, or an empty string on time-out.
    QString waitForLine(const QString& prefix, int timeoutMs = 10000, qsizetype skip = 0);
    /// How many lines start with the prefix.
    qsizetype count(const QString& prefix) const;
    qint64 pid() const { return m_process.processId(); }
    /// Writes to the program's standard input.
    void write(const QByteArray& data) { m_process.write(data); }

private:
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
};
