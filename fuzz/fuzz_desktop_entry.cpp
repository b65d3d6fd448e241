// Feeds arbitrary bytes to the desktop entry reader; the values it reads, written again as an
// entry with escapes, read back the same.
#include <cstddef>
#include <cstdint>

#include <QStringList>

#include "platform/linux/DesktopEntryFile.h"

namespace {

QString escaped(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\')) {
            text += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            text += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            text += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            text += QStringLiteral("\\t");
        } else if (c == QLatin1Char(' ') && (i == 0 || i == value.size() - 1)) {
            // Spaces at the ends would be trimmed away.
            text += QStringLiteral("\\s");
        } else if (c.isSpace() && i == 0) {
            text += QLatin1Char('\\') + c;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DesktopEntryFile entry(contents);
    // The keys are not listed; those of the reader's own use stand for them.
    const QStringList keys{QStringLiteral("Name"),     QStringLiteral("Exec"),
                           QStringLiteral("Type"),     QStringLiteral("Icon"),
                           QStringLiteral("Name[de]"), QStringLiteral("Name[de_AT]")};
    QString written = QStringLiteral("[Desktop Entry]\n");
    for (const QString& key : keys) {
        written += key + QLatin1Char('=') + escaped(entry.value(key)) + QLatin1Char('\n');
    }
    const DesktopEntryFile again(written.toUtf8());
    for (const QString& key : keys) {
        if (again.value(key) != entry.value(key)) {
            __builtin_trap();
        }
    }
    if (entry.localized(QStringLiteral("Name"), QStringLiteral("de_AT")) !=
        again.localized(QStringLiteral("Name"), QStringLiteral("de_AT"))) {
        __builtin_trap();
    }
    return 0;
}
