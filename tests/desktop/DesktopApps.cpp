/*
 * Drives real X11 desktop programs for tests through command-line tools. run starts a program,
 * waits with the event loop running, and yields its standard output only on a clean zero exit;
 * xdotool, focus, focusedWindow, windowInfo, windowUnderPointer and readClipboard all build on it.
 * Long-lived programs go through startHelper, which keeps each HelperProcess in m_processes so it
 * is killed when this object is destroyed. Files the programs open or write live in the scratch
 * folder under names made distinct by uniqueName, and the waiting helpers poll windows or file
 * contents until a deadline.
 */
#include "DesktopApps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "HelperProcess.h"

namespace {

// Returns an empty array when the file cannot be opened, so a caller polling for a change treats a
// missing file like an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// QTemporaryDir replaces the XXXXXX with random characters and, by default, removes the folder and
// its contents when the object is destroyed.
DesktopApps::DesktopApps() : m_scratch(QStringLiteral("/tmp/vxd-XXXXXX")) {}

// Defined here, where HelperProcess is a complete type, so the unique_ptr vector can destroy each
// helper and so kill any program still running.
DesktopApps::~DesktopApps() = default;

std::optional<QByteArray> DesktopApps::run(const QString& program, const QStringList& arguments,
                                           int timeoutMs) {
    QProcess process;
    // Standard error goes to this process's own, so only standard output is captured and returned.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // The event loop runs meanwhile: the program may ask us for the clipboard.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        // On time-out the program is killed and reaped for up to 5 s, and the result is none.
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    // A crash or a nonzero exit code also yields none, even when the program printed output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

bool DesktopApps::xdotool(const QStringList& arguments) {
    // True only when xdotool exits normally with code 0 within run's default 15 s bound.
    return run(QStringLiteral("xdotool"), arguments).has_value();
}

bool DesktopApps::focus(quint64 window) {
    const QString id = QString::number(window);
    // A window manager owns focus changes: ask it; without one, set the focus directly.
    if (xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id})) {
        return true;
    }
    // Used when windowactivate fails, which is the case the comment above names as having no
    // window manager.
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
}

quint64 DesktopApps::focusedWindow() {
    const auto out = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    // None from run and unparsable output both give 0, since toULongLong returns 0 when parsing
    // fails.
    return out ? out->trimmed().toULongLong() : 0;
}

// Example: the third call with stem "note" in process 4711 gives "note-4711-3"; the counter keeps
// names distinct within this object and the pid keeps them distinct across test processes.
QString DesktopApps::uniqueName(const QString& stem) {
    return QStringLiteral("%1-%2-%3")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(++m_counter);
}

QString DesktopApps::scratchPath(const QString& name) const {
    return m_scratch.filePath(name);
}

QList<quint64> DesktopApps::waitForWindows(const QStringList& criteria) {
    // Bounds the whole wait at 20 s, while each single search is bounded at 5 s; the do-while
    // makes at least one search even if the deadline has passed.
    QDeadlineTimer deadline(20000);
    do {
        // A window that goes away while xdotool walks the tree ends it with BadWindow (the
        // last test's application closing, say): such a search is simply asked again.
        const auto out =
            run(QStringLiteral("xdotool"),
                QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria,
                5000);
        QList<quint64> windows;
        // A failed search counts as empty output and so is retried; the empty piece after the
        // final newline parses to 0 and is skipped by the check below.
        for (const QByteArray& line : out.value_or(QByteArray()).split('\n')) {
            if (const quint64 id = line.trimmed().toULongLong()) {
                windows.append(id);
            }
        }
        if (!windows.isEmpty()) {
            return windows;
        }
        // qWait keeps the event loop running between searches.
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return {};
}

std::optional<quint64> DesktopApps::waitForWindow(const QString& title) {
    // xdotool treats the --name value as a regular expression, which is why startMousepad escapes
    // its file name.
    const QList<quint64> windows = waitForWindows({QStringLiteral("--name"), title});
    if (windows.isEmpty()) {
        return std::nullopt;
    }
    // When several windows match, the last one in xdotool's order is taken.
    return windows.last();
}

HelperProcess* DesktopApps::startHelper(const QString& program, const QStringList& arguments) {
    // The object is owned by m_processes, so the returned pointer stays valid until this
    // DesktopApps is destroyed, even when the vector reallocates.
    m_processes.push_back(std::make_unique<HelperProcess>(program, arguments));
    return m_processes.back().get();
}

std::optional<DesktopApps::Editor> DesktopApps::startMousepad() {
    Editor editor;
    const QString name = uniqueName(QStringLiteral("note")) + QStringLiteral(".txt");
    editor.path = scratchPath(name);
    QFile file(editor.path);
    // The empty file is created first so mousepad opens an existing file; if it cannot be created
    // the result is none and no editor starts.
    if (!file.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    file.close();
    // A failed start is not checked here; it shows up as no matching window by the deadline.
    startHelper(QStringLiteral("mousepad"), {editor.path});
    // Escaping makes the dot in ".txt" literal, so the title must contain the exact file name.
    const auto window = waitForWindow(QRegularExpression::escape(name));
    if (!window) {
        return std::nullopt;
    }
    editor.window = *window;
    return editor;
}

QString DesktopApps::savedText(const Editor& editor) {
    // Read before the key press so the loop below can tell when the save has reached the file.
    const QByteArray before = readFile(editor.path);
    focus(editor.window);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
    QDeadlineTimer deadline(5000);
    QByteArray now = readFile(editor.path);
    // If saving leaves the bytes unchanged, the loop runs the full 5 s and returns the unchanged
    // contents.
    while (now == before && !deadline.hasExpired()) {
        QTest::qWait(50);
        now = readFile(editor.path);
    }
    return QString::fromUtf8(now);
}

std::optional<DesktopApps::Terminal> DesktopApps::startXterm() {
    Terminal terminal;
    const QString title = uniqueName(QStringLiteral("term"));
    terminal.output = scratchPath(title + QStringLiteral(".out"));
    // Raw mode hands over every byte, and cat -v shows control characters (^V stays visible).
    startHelper(QStringLiteral("xterm"),
                {QStringLiteral("-title"), title, QStringLiteral("-e"), QStringLiteral("sh"),
                 QStringLiteral("-c"),
                 QStringLiteral("stty raw -echo; exec cat -v > '%1'").arg(terminal.output)});
    // The title "term-<pid>-<n>" holds no regular-expression special characters, so it needs no
    // escaping.
    const auto window = waitForWindow(title);
    if (!window) {
        return std::nullopt;
    }
    terminal.window = *window;
    return terminal;
}

QByteArray DesktopApps::terminalOutputContaining(const Terminal& terminal, const QByteArray& text) {
    QDeadlineTimer deadline(5000);
    QByteArray output = readFile(terminal.output);
    // Polls every 50 ms for up to 5 s; at the deadline the record is returned even without the
    // text, so the caller must check it.
    while (!output.contains(text) && !deadline.hasExpired()) {
        QTest::qWait(50);
        output = readFile(terminal.output);
    }
    return output;
}

std::optional<DesktopApps::MenuWindow> DesktopApps::startMenuWindow(
    const QString& desktopFileName) {
    MenuWindow menu;
    // The unique name comes first and the optional desktop-file name second.
    QStringList arguments{uniqueName(QStringLiteral("menu"))};
    if (!desktopFileName.isEmpty()) {
        arguments.append(desktopFileName);
    }
    menu.process = startHelper(QStringLiteral(VOXLIN_MENUWINDOW), arguments);
    // Empty when the helper prints no "ready " line within 20 s or exits first.
    const QString ready = menu.process->waitForLine(QStringLiteral("ready "), 20000);
    if (ready.isEmpty()) {
        return std::nullopt;
    }
    // section takes everything after the first space: "ready 4194311" gives window 4194311, while
    // anything non-numeric there gives 0.
    menu.window = ready.section(QLatin1Char(' '), 1).toULongLong();
    return menu;
}

HelperProcess* DesktopApps::ownClipboard(const QList<QPair<QString, QByteArray>>& representations,
                                         bool primary, const QString& slow) {
    QStringList arguments;
    if (primary) {
        arguments.append(QStringLiteral("--primary"));
    }
    if (!slow.isEmpty()) {
        arguments << QStringLiteral("--slow") << slow;
    }
    // Each representation is written to its own scratch file and passed as "type=path", such as
    // "text/plain=" followed by the file's path.
    for (const auto& [type, data] : representations) {
        const QString path = scratchPath(uniqueName(QStringLiteral("data")));
        QFile file(path);
        // An unopenable file or a short write stops before the owner starts.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            return nullptr;
        }
        arguments.append(type + QLatin1Char('=') + path);
    }
    HelperProcess* owner = startHelper(QStringLiteral(VOXLIN_CLIPBOARDOWNER), arguments);
    // Waits up to waitForLine's default 10 s; on failure the helper stays in m_processes until
    // this object is destroyed.
    return owner->waitForLine(QStringLiteral("owned")).isEmpty() ? nullptr : owner;
}

std::optional<QByteArray> DesktopApps::readClipboard(const QString& type, bool primary) {
    // None when xclip fails or runs past 5 s.
    return run(QStringLiteral("xclip"),
               {QStringLiteral("-selection"),
                primary ? QStringLiteral("primary") : QStringLiteral("clipboard"),
                QStringLiteral("-o"), QStringLiteral("-t"), type},
               5000);
}

QString DesktopApps::windowInfo(quint64 window, const QString& name) {
    const auto out =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!out) {
        return {};
    }
    // Example: name "Width" matches a line "  Width: 640" and yields "640"; name is inserted as a
    // regular-expression fragment, not escaped.
    const QRegularExpression line(QStringLiteral("^\\s*%1:\\s*(.*)$").arg(name),
                                  QRegularExpression::MultilineOption);
    // No match gives an empty capture, so the result is empty.
    return line.match(QString::fromUtf8(*out)).captured(1).trimmed();
}

QString DesktopApps::windowUnderPointer() {
    const auto out = run(QStringLiteral("xdotool"),
                         {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    // With --shell xdotool prints KEY=value lines; only the decimal WINDOW value is returned, as
    // text.
    const QRegularExpression line(QStringLiteral("^WINDOW=(\\d+)$"),
                                  QRegularExpression::MultilineOption);
    return out ? line.match(QString::fromUtf8(*out)).captured(1) : QString();
}
