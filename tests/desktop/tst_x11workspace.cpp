#include <QSignalSpy>
#include <QTest>

#include "DesktopApps.h"
#include "HelperProcess.h"
#include "platform/QtClock.h"
#include "platform/Workspace.h"
#include "platform/x11/X11Desktop.h"

namespace {

constexpr int wait = 10000;

}  // namespace

class X11WorkspaceTest : public QObject {
    Q_OBJECT

    QtClock clock;
    std::unique_ptr<X11Desktop> desktop;
    DesktopApps apps;

    Workspace& workspace() { return desktop->workspace(); }

private slots:
    void initTestCase() {
        qRegisterMetaType<RunningApplication>();
        desktop = std::make_unique<X11Desktop>(clock);
        QVERIFY(desktop->isUsable());
    }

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

        const auto front = workspace().frontmostApplication();
        QVERIFY(front);
        QCOMPARE(front->bundleIdentifier, identifier);
        QCOMPARE(front->localizedName, name);
        const auto pid = DesktopApps::run(
            QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), QString::number(window)});
        QVERIFY(pid);
        QCOMPARE(front->processIdentifier, pid->trimmed().toLongLong());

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
        QCOMPARE(workspace().frontmostApplication()->bundleIdentifier,
                 QStringLiteral("debian-xterm"));
    }

    void measuresScreensAndThePointerUpward() {
        QCOMPARE(workspace().screenFrames(), (QList<QRectF>{QRectF(0, 0, 1280, 800)}));
        QVERIFY(DesktopApps::xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("200")}));
        QTRY_COMPARE_WITH_TIMEOUT(workspace().mouseLocation(), QPointF(100, 600), wait);
    }
};

QTEST_MAIN(X11WorkspaceTest)
#include "tst_x11workspace.moc"
