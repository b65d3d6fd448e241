// Owns the clipboard like another application would, with the given representations:
// clipboardowner [--primary] [--slow TYPE] TYPE=FILE... (--primary: the PRIMARY selection
// instead; --slow: the owner hangs for a minute when asked for that type, as a busy one
// would). It reports "owned" once the server made it the owner and "lost" when another
// client takes the selection, then keeps serving until it is ended.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <cstdio>

namespace {

class SlowMimeData : public QMimeData {
public:
    explicit SlowMimeData(QString slow) : m_slow(std::move(slow)) {}

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override {
        if (type == m_slow) {
            QThread::sleep(60);
        }
        return QMimeData::retrieveData(type, metaType);
    }

private:
    QString m_slow;
};

void report(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    int first = 1;
    const bool primary = argc > first && qstrcmp(argv[first], "--primary") == 0;
    first += primary;
    QString slow;
    if (argc > first + 1 && qstrcmp(argv[first], "--slow") == 0) {
        slow = QString::fromLocal8Bit(argv[first + 1]);
        first += 2;
    }
    auto* data = new SlowMimeData(slow);
    const QClipboard::Mode mode = primary ? QClipboard::Selection : QClipboard::Clipboard;
    for (int i = first; i < argc; ++i) {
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
