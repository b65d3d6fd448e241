// Owns the clipboard like another application would, with the given representations:
// clipboardowner [--primary] TYPE=FILE... (--primary: the PRIMARY selection instead). It
// reports "owned" once the server made it the owner and "lost" when another client takes the
// selection, then keeps serving until it is ended.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>

namespace {

void report(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto* data = new QMimeData;
    const bool primary = argc > 1 && qstrcmp(argv[1], "--primary") == 0;
    const QClipboard::Mode mode = primary ? QClipboard::Selection : QClipboard::Clipboard;
    for (int i = primary ? 2 : 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        QFile file(argument.mid(equals + 1));
        if (equals <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bad argument %s\n", argv[i]);
            return 2;
        }
        data->setData(argument.left(equals), file.readAll());
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, mode);
    const auto owns = [clipboard, primary] {
        return primary ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    };
    if (!owns()) {
        report("failed");
        return 1;
    }
    report("owned");
    QObject::connect(clipboard, &QClipboard::changed, [mode, owns](QClipboard::Mode changed) {
        if (changed == mode && !owns()) {
            report("lost");
        }
    });
    return app.exec();
}
