#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class HelperProcess;

// Real applications for desktop tests, and xdotool playing the user. Every program started
// here is ended, by its pid, when the object goes. Waits are bounded and poll for the
// awaited state; none is a fixed sleep.
class DesktopApps {
public:
    struct Editor {
        quint64 window = 0;
        QString path;
    };
    struct Terminal {
        quint64 window = 0;
        QString output;
    };
    struct MenuWindow {
        quint64 window = 0;
        HelperProcess* process = nullptr;
    };

    DesktopApps();
    ~DesktopApps();

    /// Runs a program to its end with a bound; its standard output, or none on failure.
    static std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                                         int timeoutMs = 15000);
    /// Runs xdotool with the arguments; true when it succeeded.
    static bool xdotool(const QStringList& arguments);
    /// Gives the window the input focus (activates it when a window manager runs).
    static bool focus(quint64 window);
    /// The window that has the input focus.
    static quint64 focusedWindow();
    /// One "Name: value" line of xwininfo about the window; empty when it failed.
    static QString windowInfo(quint64 window, const QString& name);
    /// The client window under the pointer, per xdotool; empty when it failed.
    static QString windowUnderPointer();
    /// Waits until visible windows match xdotool's search criteria (such as "--pid", "12");
    /// their ids in xdotool's order, or empty at the deadline.
    static QList<quint64> waitForWindows(const QStringList& criteria);

    /// Starts mousepad on a new empty file of its own.
    std::optional<Editor> startMousepad();
    /// Saves the editor's file with Ctrl+S and returns its contents once they changed from
    /// before, or what the file holds at the deadline.
    QString savedText(const Editor& editor);
    /// Starts xterm running a raw `cat -v` that records every byte it receives.
    std::optional<Terminal> startXterm();
    /// Waits until the terminal's record contains the text; returns the record.
    QByteArray terminalOutputContaining(const Terminal& terminal, const QByteArray& text);
    /// Starts the menu-bar window (helpers/menuwindow) and waits until it is shown; a
    /// desktop-file name goes into its _KDE_NET_WM_DESKTOP_FILE.
    std::optional<MenuWindow> startMenuWindow(const QString& desktopFileName = {});
    /// Starts a program whose output lines the test reads.
    HelperProcess* startHelper(const QString& program, const QStringList& arguments);
    /// Makes another application the owner of the clipboard (or of PRIMARY) with these
    /// representations; none when it did not become the owner. A slow type makes the owner
    /// hang when asked for it.
    HelperProcess* ownClipboard(const QList<QPair<QString, QByteArray>>& representations,
                                bool primary = false, const QString& slow = {});
    /// What another application reads from the clipboard (or PRIMARY) for a type.
    static std::optional<QByteArray> readClipboard(const QString& type, bool primary = false);
    /// A path in the test's own scratch folder.
    QString scratchPath(const QString& name) const;

private:
    std::optional<quint64> waitForWindow(const QString& title);
    QString uniqueName(const QString& stem);

    QTemporaryDir m_scratch;
    int m_counter = 0;
    std::vector<std::unique_ptr<HelperProcess>> m_processes;
};
