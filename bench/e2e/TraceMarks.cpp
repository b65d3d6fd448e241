/*
 * Takes timestamps on the monotonic clock and parses "voxlin.trace" log lines back into moments.
 * Every mark is kept in line order, and the first timestamp of each moment is also kept for lookup
 * by name.
 */
#include "TraceMarks.h"

#include <time.h>
#include <QRegularExpression>

qint64 TraceMarks::nowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

TraceMarks TraceMarks::read(const QList<QString>& lines, qsizetype from) {
    // The greedy first group takes everything up to the last " at DIGITS" on the line, so a
    // moment's name may itself contain " at ".
    static const QRegularExpression mark(QStringLiteral("voxlin\\.trace: (.+) at (\\d+)$"));
    TraceMarks marks;
    // A negative from is treated as 0.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i) {
        const QRegularExpressionMatch match = mark.match(lines[i]);
        if (!match.hasMatch()) {
            continue;
        }
        const qint64 us = match.captured(2).toLongLong();
        marks.m_all.append({match.captured(1), us});
        if (!marks.m_first.contains(match.captured(1))) {
            marks.m_first.insert(match.captured(1), us);
        }
    }
    return marks;
}

std::optional<qint64> TraceMarks::at(const QString& moment) const {
    const auto found = m_first.constFind(moment);
    return found == m_first.cend() ? std::nullopt : std::optional<qint64>(*found);
}
