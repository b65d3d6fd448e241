/*
 * Reads the kernel release through uname and reduces it to three dotted numbers; kernel() only
 * fetches the text, and fromRelease parses it, so a failed uname still yields "0.0.0".
 */
#include "SystemVersion.h"

#include <sys/utsname.h>

#include <array>

QString SystemVersion::kernel() {
    utsname name{};
    if (uname(&name) != 0) {
        return fromRelease({});
    }
    return fromRelease(QString::fromLocal8Bit(name.release));
}

QString SystemVersion::fromRelease(const QString& release) {
    // Releases carry distribution suffixes ("-18-amd64", "+bpo", "-rc1"): only the leading
    // dotted numbers count.
    std::array<qulonglong, 3> parts{0, 0, 0};
    qsizetype position = 0;
    for (qulonglong& part : parts) {
        const qsizetype start = position;
        // Only ASCII digits count. For "6.1.0-18-amd64" the loop takes 6, 1 and 0; "6.1-rc1" stops
        // after the 1, since a hyphen follows instead of a dot, and gives "6.1.0".
        while (position < release.size() && release.at(position).isDigit() &&
               release.at(position).unicode() < 128) {
            ++position;
        }
        if (position == start) {
            break;
        }
        part = release.mid(start, position - start).toULongLong();
        if (position >= release.size() || release.at(position) != QLatin1Char('.')) {
            break;
        }
        ++position;
    }
    return QStringLiteral("%1.%2.%3").arg(parts[0]).arg(parts[1]).arg(parts[2]);
}
