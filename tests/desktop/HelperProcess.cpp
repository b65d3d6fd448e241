/*
 * Starts a program at construction, splits its standard output into complete lines as it arrives,
 * and lets a test wait for or count lines by prefix. Lines are appended only when the
 * readyReadStandardOutput handler runs, that is while events are processed or while waitForLine
 * waits. The destructor kills a program still running.
 */
#include "HelperProcess.h"

#include <QTest>

HelperProcess::HelperProcess(const QString& program, const QStringList& arguments, QObject* parent)
    : QObject(parent) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
        m_partial += m_process.readAllStandardOutput();
        qsizetype end = 0;
        // A trailing piece without a newline stays in m_partial until its newline arrives; an
        // unterminated final line is never added.
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_partial.left(end)));
            m_partial.remove(0, end + 1);
        }
    });
    m_process.start(program, arguments);
    // A failed start is not reported; waitForLine then returns empty at once because the state is
    // NotRunning.
    m_process.waitForStarted(10000);
}

HelperProcess::~HelperProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString HelperProcess::waitForLine(const QString& prefix, int timeoutMs, qsizetype skip) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (qsizetype i = skip; i < m_lines.size(); ++i) {
            if (m_lines[i].startsWith(prefix)) {
                return m_lines[i];
            }
        }
        // Lines are searched before the deadline is checked, so a line already present is returned
        // even with a timeout of 0.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            return {};
        }
        m_process.waitForReadyRead(50);
        QCoreApplication::processEvents();
    }
}

qsizetype HelperProcess::count(const QString& prefix) const {
    return std::count_if(m_lines.begin(), m_lines.end(),
                         [&](const QString& line) { return line.startsWith(prefix); });
}
