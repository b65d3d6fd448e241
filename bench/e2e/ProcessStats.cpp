/*
 * Reads a process's figures from the text files under /proc/PID on each call, so every call
 * reflects the process at that moment and nothing is cached. Memory comes from status and smaps,
 * CPU time from stat, and each thread's figures from the files in its task directory. When a file
 * cannot be read it yields empty bytes, which the parsers turn into zeros; only residentMiB
 * reports a vanished process, as a negative value.
 */
#include "ProcessStats.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Returns empty bytes when the file cannot be opened, for example because the process or thread
// has ended.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// utime + stime of a stat line, in seconds. The name in parentheses may hold spaces, so the
// fields are counted from its closing parenthesis: utime and stime are the 12th and 13th after.
double statCpuSeconds(const QByteArray& stat) {
    // Skipping ") " makes fields[0] the state field, so utime and stime land at indexes 11 and 12.
    // The division by the clock tick rate turns ticks into seconds: at 100 ticks a second, 150 +
    // 100 ticks give 2.5 s.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return 0;
    }
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / ticks;
}

qint64 statusField(const QByteArray& status, const char* name) {
    // MultilineOption lets ^ match at the start of any line, so only a line that begins with the
    // key matches, and only its digits are captured. A missing key captures nothing, which becomes
    // 0.
    const QRegularExpression field(QStringLiteral("^%1:\\s+(\\d+)").arg(QLatin1String(name)),
                                   QRegularExpression::MultilineOption);
    return field.match(QString::fromLatin1(status)).captured(1).toLongLong();
}

}  // namespace

double ProcessStats::residentMiB() const {
    const QByteArray status = readAll(QStringLiteral("/proc/%1/status").arg(m_pid));
    // VmRSS is given in kB, so 51200 becomes 50 MiB.
    return status.isEmpty() ? -1 : double(statusField(status, "VmRSS")) / 1024;
}

QString ProcessStats::residentParts() const {
    const QByteArray status = readAll(QStringLiteral("/proc/%1/status").arg(m_pid));
    // Unlike residentMiB, this has no gone-process marker: an unreadable status file prints zeros
    // for all three parts.
    return QStringLiteral("anonymous %1 MiB, files %2 MiB, shared %3 MiB")
        .arg(double(statusField(status, "RssAnon")) / 1024, 0, 'f', 1)
        .arg(double(statusField(status, "RssFile")) / 1024, 0, 'f', 1)
        .arg(double(statusField(status, "RssShmem")) / 1024, 0, 'f', 1);
}

QStringList ProcessStats::largestMappings(int count) const {
    // smaps: a header line per mapping (address range, perms, offset, device, inode, name),
    // then "Key: value kB" lines, Rss among them.
    QMap<QString, qint64> residentKiB;
    QString current;
    const QList<QByteArray> lines =
        readAll(QStringLiteral("/proc/%1/smaps").arg(m_pid)).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Rss:")) {
            // Each Rss value, in kB, is added to the mapping named by the last header seen.
            // Mappings that share a name, such as a library's several segments or all unnamed
            // anonymous regions, therefore sum into one entry.
            residentKiB[current] += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        } else if (const QList<QByteArray> fields = line.simplified().split(' ');
                   fields.size() >= 5 && fields[0].contains('-') && !fields[0].contains(':')) {
            // simplified() has collapsed runs of spaces, so a path that contains spaces is
            // rejoined from the sixth field on.
            current = fields.size() > 5 ? QString::fromUtf8(fields.mid(5).join(' '))
                                        : QStringLiteral("[anonymous]");
        }
    }
    QList<QPair<qint64, QString>> sorted;
    for (auto it = residentKiB.cbegin(); it != residentKiB.cend(); ++it) {
        sorted.append({it.value(), it.key()});
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList result;
    // mid(0, count) keeps at most count entries, and fewer when there are fewer mappings.
    for (const auto& [kib, name] : sorted.mid(0, count)) {
        result.append(QStringLiteral("%1: %2 MiB").arg(name).arg(double(kib) / 1024, 0, 'f', 1));
    }
    return result;
}

double ProcessStats::cpuSeconds() const {
    return statCpuSeconds(readAll(QStringLiteral("/proc/%1/stat").arg(m_pid)));
}

QList<ProcessStats::Thread> ProcessStats::threads() const {
    QList<Thread> result;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(m_pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = tasks + QLatin1Char('/') + tid;
        const QByteArray status = readAll(folder + QStringLiteral("/status"));
        // A thread may end between the directory listing and the read of its files.
        if (status.isEmpty()) {
            continue;  // ended meanwhile
        }
        Thread thread;
        thread.tid = tid.toLongLong();
        // The trailing newline of comm is trimmed away.
        thread.name = QString::fromUtf8(readAll(folder + QStringLiteral("/comm")).trimmed());
        thread.voluntarySwitches = statusField(status, "voluntary_ctxt_switches");
        thread.involuntarySwitches = statusField(status, "nonvoluntary_ctxt_switches");
        thread.cpuSeconds = statCpuSeconds(readAll(folder + QStringLiteral("/stat")));
        result.append(thread);
    }
    return result;
}
