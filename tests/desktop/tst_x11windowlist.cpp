/*
 * Drives a live X11 session through helper programs and checks what the desktop's window list
 * reports back. Each test starts real windows through DesktopApps and changes them from outside
 * with xdotool or xprop. It then polls the list with a timeout, because the window manager applies
 * moves, focus, minimising and struts asynchronously. initTestCase builds the X11Desktop that
 * list() reads for every later test. Frames and work areas are compared in upward, logical
 * coordinates: y counts from the bottom of an 800-pixel-high screen, and each expected length is
 * divided by the primary screen's device pixel ratio.
 */
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "DesktopApps.h"
#include "platform/QtClock.h"
#include "platform/WindowList.h"
#include "platform/x11/X11Desktop.h"

namespace {

// Milliseconds each QTRY_ poll may take before failing; ten seconds leaves room for a window
// manager to map, move or restack windows.
constexpr int wait = 10000;

// The window's inside as xwininfo measures it, in X coordinates.
std::optional<QRect> clientRect(quint64 window) {
    // Without xwininfo's output there is no rectangle, so the caller gets nullopt.
    const auto info = DesktopApps::run(QStringLiteral("xwininfo"),
                                       {QStringLiteral("-id"), QString::number(window)});
    if (!info) {
        return std::nullopt;
    }
    // Reads the first integer after a label such as "Width:"; a label that does not match gives an
    // empty capture, which toInt turns into 0, so a missing field reads as zero rather than
    // failing.
    const auto value = [&](const char* label) {
        const QRegularExpression pattern(
            QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
        return pattern.match(QString::fromUtf8(*info)).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

}  // namespace

class X11WindowListTest : public QObject {
    Q_OBJECT

    QtClock clock;
    // Built by initTestCase, which QTest runs before the other tests; list() dereferences it, so
    // nothing may call list() earlier.
    std::unique_ptr<X11Desktop> desktop;
    DesktopApps apps;

    const WindowList& list() { return desktop->windowList(); }

    // Takes a fresh on-screen snapshot each call; a snapshot that could not be read and a window
    // that is absent both give nullopt, so QTRY_ callers keep retrying in either case.
    std::optional<WindowList::Window> find(quint64 id) {
        const auto windows = list().onScreenWindows();
        if (windows) {
            for (const WindowList::Window& window : *windows) {
                if (window.id == id) {
                    return window;
                }
            }
        }
        return std::nullopt;
    }

    // Gives -1 when the window is absent or the list could not be read; lower indices are nearer
    // the front, which listsFrontToBack relies on.
    qsizetype indexOf(quint64 id) {
        const auto windows = list().onScreenWindows();
        for (qsizetype i = 0; windows && i < windows->size(); ++i) {
            if (windows->at(i).id == id) {
                return i;
            }
        }
        return -1;
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<X11Desktop>(clock);
        QVERIFY(desktop->isUsable());
    }

    void findsATerminalWithItsOwnerAndFrame() {
        const auto terminal = apps.startXterm();
        QVERIFY(terminal);
        // Off the middle of the screen, where turning y upward changes nothing.
        QVERIFY(DesktopApps::xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"),
                                      QString::number(terminal->window), QStringLiteral("100"),
                                      QStringLiteral("50")}));
        // Fails at once if the list cannot be read at all, instead of letting the polling below
        // hide that behind a timeout.
        QVERIFY(list().onScreenWindows());
        std::optional<WindowList::Window> window;
        // The assignment inside the condition keeps the last successful lookup in window for the
        // checks that follow.
        QTRY_VERIFY_WITH_TIMEOUT((window = find(terminal->window)).has_value(), wait);

        // xdotool reports the pid the client advertises on its window; the list's ownerPid must
        // match it.
        const auto pid =
            DesktopApps::run(QStringLiteral("xdotool"),
                             {QStringLiteral("getwindowpid"), QString::number(terminal->window)});
        QVERIFY(pid);
        QCOMPARE(window->ownerPid, pid->trimmed().toLongLong());
        QCOMPARE(window->ownerAppId, QStringLiteral("debian-xterm"));
        // An ordinary terminal window is expected in layer 0.
        QCOMPARE(window->layer, 0);

        // The frame holds the window's inside, turned upward from the 800-pixel screen, plus
        // no more than the window manager's decorations; in logical pixels on a scaled screen.
        const auto client = clientRect(terminal->window);
        QVERIFY(client && client->width() > 0 && client->height() > 0);
        const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        // Turns X's downward y upward: at scale 1, an inside at y 50 with height 300 has its
        // bottom edge at 350, so its upward y is 800 - 350 = 450.
        const QRectF inside(client->x() / scale, (800 - (client->y() + client->height())) / scale,
                            client->width() / scale, client->height() / scale);
        // Requires the window's centre to lie above the middle row (y + h/2 < 400); a centred
        // window has the same y downward and upward, so a missing flip would go unseen.
        QVERIFY(client->y() < 400 - client->height() / 2);
        // Frames settle only after the window manager has decorated the window, so containment is
        // polled, and window keeps the latest lookup.
        QTRY_VERIFY_WITH_TIMEOUT(
            (window = find(terminal->window)) && window->frame && window->frame->contains(inside),
            wait);
        QVERIFY2(window->frame->contains(inside), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                                 .arg(window->frame->x())
                                                                 .arg(window->frame->y())
                                                                 .arg(window->frame->width())
                                                                 .arg(window->frame->height())));
        // Decorations may add under 50 logical pixels across and under 100 down, which bounds how
        // far the frame may exceed the inside.
        QVERIFY(window->frame->width() - inside.width() < 50);
        QVERIFY(window->frame->height() - inside.height() < 100);
    }

    void listsFrontToBack() {
        const auto editor = apps.startMousepad();
        const auto terminal = apps.startXterm();
        QVERIFY(editor && terminal);
        QVERIFY(DesktopApps::focus(editor->window));
        // The >= 0 test matters because -1 for a window not yet listed would compare less than any
        // real index.
        QTRY_VERIFY_WITH_TIMEOUT(
            indexOf(editor->window) >= 0 && indexOf(editor->window) < indexOf(terminal->window),
            wait);
        QVERIFY(DesktopApps::focus(terminal->window));
        // The reverse order is checked too, so a list that never reorders cannot pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            indexOf(terminal->window) >= 0 && indexOf(terminal->window) < indexOf(editor->window),
            wait);
    }

    void leavesMinimisedWindowsOut() {
        const auto terminal = apps.startXterm();
        QVERIFY(terminal);
        // The terminal must first be seen listed, so its later absence comes from minimising and
        // not from a slow start.
        QTRY_VERIFY_WITH_TIMEOUT(find(terminal->window).has_value(), wait);
        QVERIFY(DesktopApps::xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                                      QString::number(terminal->window)}));
        QTRY_VERIFY_WITH_TIMEOUT(!find(terminal->window).has_value(), wait);
    }

    void visibleFramesAreTheWorkAreaOnEachScreen() {
        // The session's window manager has no panels: the work area is the whole screen, in
        // logical pixels on a scaled screen.
        const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        // At scale 2 the expected area is 640 by 400 logical pixels.
        QCOMPARE(list().visibleFrames(), (QList<QRectF>{QRectF(0, 0, 1280 / scale, 800 / scale)}));

        // A window reserving 40 pixels at the top, as a panel does, shrinks it from above.
        const auto terminal = apps.startXterm();
        QVERIFY(terminal);
        // Sets the four-value strut (left, right, top, bottom) as 32-bit cardinals on the
        // terminal, reserving 40 pixels at the top.
        QVERIFY(DesktopApps::run(
            QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(terminal->window), QStringLiteral("-f"),
             QStringLiteral("_NET_WM_STRUT"), QStringLiteral("32c"), QStringLiteral("-set"),
             QStringLiteral("_NET_WM_STRUT"), QStringLiteral("0, 0, 40, 0")}));
        // The origin stays at the bottom in upward coordinates, so only the height shrinks, 800 -
        // 40 = 760, while y stays 0.
        QTRY_COMPARE_WITH_TIMEOUT(list().visibleFrames(),
                                  (QList<QRectF>{QRectF(0, 0, 1280 / scale, 760 / scale)}), wait);
    }
};

QTEST_MAIN(X11WindowListTest)
#include "tst_x11windowlist.moc"
