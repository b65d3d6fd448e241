/*
 * Checks the X11 Workspace against a live session: which application is frontmost and how it is
 * named, its activation signal, screen and pointer geometry, and the work area left after panels.
 * Tests start real windows through DesktopApps, move focus or the pointer with xdotool, or map a
 * dock window over a separate XCB connection. They then read the Workspace of the X11Desktop that
 * initTestCase builds once. Most checks poll with a ten-second timeout because results arrive
 * asynchronously. Geometry is upward and logical, divided by the primary screen's device pixel
 * ratio, so the same assertions hold when the suite runs scaled.
 */
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include "DesktopApps.h"
#include "HelperProcess.h"
#include "platform/QtClock.h"
#include "platform/Workspace.h"
#include "platform/x11/X11Desktop.h"

namespace {

constexpr int wait = 10000;

// Interns the atom, creating it if absent since only_if_exists is 0, and returns XCB_ATOM_NONE
// when no reply comes; the reply is heap memory XCB hands over, so it is freed here.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// A panel along the top edge of the screen, reserving its height through a strut as desktop
// panels do; the window manager then shrinks its work area.
xcb_window_t mapTopPanel(xcb_connection_t* c, quint32 height) {
    // The first screen of the connection's setup gives the panel's parent and width.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t panel = xcb_generate_id(c);
    // Full width, height pixels tall at the top-left corner, with no window attributes set.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, screen->root, 0, 0, screen->width_in_pixels,
                      quint16(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                      nullptr);
    // Typing the window as a dock is what marks it as a panel rather than an ordinary window.
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // _NET_WM_STRUT_PARTIAL order is left, right, top, bottom, then start and end pairs for each
    // side; only top is set, with top_start_x 0 and top_end_x width - 1, so on a 1280-wide screen
    // it spans x 0 to 1279.
    const quint32 strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, screen->width_in_pixels - 1u, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, atom(c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    // The first four values of the same array also serve as the plain _NET_WM_STRUT.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, atom(c, "_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(c, panel);
    // Flushes so the requests reach the server before the caller starts polling.
    xcb_flush(c);
    return panel;
}

}  // namespace

class X11WorkspaceTest : public QObject {
    Q_OBJECT

    QtClock clock;
    std::unique_ptr<X11Desktop> desktop;
    DesktopApps apps;

    Workspace& workspace() { return desktop->workspace(); }

private slots:
    void initTestCase() {
        // Registered so QSignalSpy can store RunningApplication arguments and the test can read
        // them back with value().
        qRegisterMetaType<RunningApplication>();
        desktop = std::make_unique<X11Desktop>(clock);
        QVERIFY(desktop->isUsable());
    }

    // Each row names the program to start and the identifier and name the frontmost application
    // must then report, one row per way an application can be named.
    void namesTheFrontmostApplicationAndAnnouncesIt_data() {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("name");
        QTest::newRow("_GTK_APPLICATION_ID and its entry's name") << "mousepad"
                                                                  << "org.xfce.mousepad"
                                                                  << "Mousepad";
        QTest::newRow("the entry whose StartupWMClass is the class") << "xterm"
                                                                     << "debian-xterm"
                                                                     << "XTerm";
        // Identifier and name differ here, so the test passes the identifier to the helper; in the
        // next row they are equal, the helper gets an empty string, and only the window class is
        // left to name the application.
        QTest::newRow("_KDE_NET_WM_DESKTOP_FILE without an entry") << "menuwindow"
                                                                   << "org.voxlin.TestWindow"
                                                                   << "menuwindow";
        QTest::newRow("nothing but the class") << "menuwindow"
                                               << "menuwindow"
                                               << "menuwindow";
    }
    void namesTheFrontmostApplicationAndAnnouncesIt() {
        QFETCH(QString, application);
        QFETCH(QString, identifier);
        QFETCH(QString, name);
        // The spy is attached before any window starts, so the activation caused by focusing
        // cannot be missed.
        QSignalSpy activated(&workspace(), &Workspace::applicationActivated);
        quint64 window = 0;
        if (application == QLatin1String("mousepad")) {
            const auto editor = apps.startMousepad();
            QVERIFY(editor);
            window = editor->window;
        } else if (application == QLatin1String("xterm")) {
            const auto terminal = apps.startXterm();
            QVERIFY(terminal);
            window = terminal->window;
        } else {
            // Qt 6.4 does not set _KDE_NET_WM_DESKTOP_FILE itself; the helper does.
            const auto menu = apps.startMenuWindow(identifier != name ? identifier : QString());
            QVERIFY(menu);
            window = menu->window;
        }
        QVERIFY(DesktopApps::focus(window));

        // Read once, without polling, right after focus() returns.
        const auto front = workspace().frontmostApplication();
        QVERIFY(front);
        QCOMPARE(front->bundleIdentifier, identifier);
        QCOMPARE(front->localizedName, name);
        const auto pid = DesktopApps::run(
            QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), QString::number(window)});
        QVERIFY(pid);
        QCOMPARE(front->processIdentifier, pid->trimmed().toLongLong());

        // Only the last signal must carry the frontmost application; activations from starting
        // windows may come before it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !activated.isEmpty() &&
                       activated.last().at(0).value<RunningApplication>() == *front;
            },
            wait));
    }

    void keysGoToTheInputFocusWhateverTheActiveWindowSays() {
        const auto editor = apps.startMousepad();
        const auto terminal = apps.startXterm();
        QVERIFY(editor && terminal);
        QVERIFY(DesktopApps::focus(editor->window));
        // The root's _NET_ACTIVE_WINDOW still names the editor for a moment, or for good
        // when a window manager died; the keys go to the terminal.
        QVERIFY(DesktopApps::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                      QString::number(terminal->window)}));
        // The expected terminal is the window holding input focus, even while the root still names
        // the editor as active.
        QCOMPARE(workspace().frontmostApplication()->bundleIdentifier,
                 QStringLiteral("debian-xterm"));
    }

    // Run twice: as the display is, and scaled by 2 (QT_SCALE_FACTOR), where the display's
    // pixels (the pointer, the window manager's work area, the accessibility bus) become
    // logical ones.
    static double scale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }
    // The whole 1280x800 screen in logical pixels, for example 640x400 at scale 2.
    static QList<QRectF> whole() { return {QRectF(0, 0, 1280 / scale(), 800 / scale())}; }

    void measuresScreensAndThePointerUpward() {
        QCOMPARE(workspace().screenFrames(), whole());
        QVERIFY(DesktopApps::xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("200")}));
        // The pointer at X position (100, 200) lies 600 pixels from the bottom; at scale 2 that is
        // (50, 300).
        QTRY_COMPARE_WITH_TIMEOUT(workspace().mouseLocation(),
                                  QPointF(100 / scale(), (800 - 200) / scale()), wait);
    }

    void deviceRectanglesBecomeLogical() {
        // Origin and size are both divided: at scale 2, (600, 400, 2, 36) becomes (300, 200, 1,
        // 18).
        QCOMPARE(workspace().fromDevicePixels(QRectF(600, 400, 2, 36)),
                 QRectF(600 / scale(), 400 / scale(), 2 / scale(), 36 / scale()));
    }

    void visibleFramesLeaveOutPanels() {
        QCOMPARE(workspace().visibleFrames(), whole());
        // The panel lives on its own connection, apart from the desktop under test.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        const xcb_window_t panel = mapTopPanel(c, 30);
        // Upward coordinates: the panel takes the top of the screen.
        QTRY_COMPARE_WITH_TIMEOUT(
            workspace().visibleFrames(),
            (QList<QRectF>{QRectF(0, 0, 1280 / scale(), (800 - 30) / scale())}), wait);
        // Screen frames ignore panels and stay whole.
        QCOMPARE(workspace().screenFrames(), whole());
        xcb_destroy_window(c, panel);
        xcb_flush(c);
        // Destroying the panel must give the work area back in full.
        QTRY_COMPARE_WITH_TIMEOUT(workspace().visibleFrames(), whole(), wait);
        xcb_disconnect(c);
    }
};

QTEST_MAIN(X11WorkspaceTest)
#include "tst_x11workspace.moc"
