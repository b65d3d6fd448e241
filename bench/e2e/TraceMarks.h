#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The moments the application marks on its voxlin.trace log category (turned on with
// QT_LOGGING_RULES) read back from its log lines: "voxlin.trace: MOMENT at MICROSECONDS", on
// the machine's monotonic clock, which this process shares.
class TraceMarks {
public:
    /// The monotonic clock now, in microseconds.
    static qint64 nowUs();
    /// The logging rule that makes the application mark its moments.
    static QByteArray loggingRule() { return "voxlin.trace.debug=true"; }

    /// The first mark of each moment in the lines from index from.
    static TraceMarks read(const QList<QString>& lines, qsizetype from = 0);

    std::optional<qint64> at(const QString& moment) const;
    /// Every mark read, in the order of the lines.
    const QList<QPair<QString, qint64>>& all() const { return m_all; }

private:
    QHash<QString, qint64> m_first;
    QList<QPair<QString, qint64>> m_all;
};
