/*
 * Checks the overlay pill against a running editor under a window manager. It starts mousepad,
 * reads the editor's geometry, and places the pill over the editor's centre through a y-up frame.
 * It then confirms through xwininfo, xprop-style queries and raw xcb tree walks that the pill maps
 * override-redirect at the flipped position and is shaped down to its capsule. It also confirms
 * the pill is stacked above the editor, comes back above a covering window when shown again, and
 * never takes clicks or the keyboard. The xcb helpers use the application's own X connection.
 */
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdlib>

#include "DesktopApps.h"
#include "platform/x11/X11DesktopShell.h"
#include "selection/OverlayModel.h"
#include "window/QuickOverlayWindow.h"

namespace {

// Timeout in milliseconds for every QTRY wait below.
constexpr int wait = 10000;

// The X connection Qt's xcb platform uses.
xcb_connection_t* connection() {
    // The native interface is null when Qt does not run on the xcb platform.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The root's children, bottom first, and the parent of the window.
QList<xcb_window_t> stackedChildren(xcb_window_t window, xcb_window_t* parent = nullptr) {
    QList<xcb_window_t> result;
    // xcb allocates the reply with malloc, so it is released with std::free below. The X server
    // lists the children bottom to top, so a later index means higher in the stack.
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr);
    // A failed query gives an empty list and leaves *parent as it was. This is why topLevel starts
    // parent at XCB_WINDOW_NONE: a failed query then ends its walk.
    if (!tree) {
        return result;
    }
    const xcb_window_t* list = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        result.append(list[i]);
    }
    if (parent) {
        *parent = tree->parent;
    }
    std::free(tree);
    return result;
}

// The window's ancestor that is a child of the root (its frame under a window manager).
xcb_window_t topLevel(xcb_window_t window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    // The walk stops after 16 hops and returns the window it has reached.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_window_t parent = XCB_WINDOW_NONE;
        stackedChildren(window, &parent);
        // For a client inside a window-manager frame, the first hop finds the frame as parent and
        // moves up to it. The second hop finds the root, so the frame is returned.
        if (parent == root || parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = parent;
    }
    return window;
}

}  // namespace

// The pill window over a real editor: it shows where asked, above the editor, while the
// editor keeps the keyboard and the pointer.
class QuickOverlayWindowTest : public QObject {
    Q_OBJECT

    DesktopApps apps;

private slots:
    void showsOverTheEditorWithoutTakingTheFocusOrTheClicks() {
        const auto editor = apps.startMousepad();
        QVERIFY(editor);
        QVERIFY(DesktopApps::focus(editor->window));
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::focusedWindow(), editor->window, wait);

        const auto geometry =
            DesktopApps::run(QStringLiteral("xdotool"),
                             {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                              QString::number(editor->window)});
        QVERIFY(geometry);
        // Parses a KEY=number line from the --shell output. MultilineOption lets ^ and $ match at
        // each line, and a missing key gives 0.
        auto value = [&](const QString& key) {
            const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(key),
                                          QRegularExpression::MultilineOption);
            return line.match(QString::fromUtf8(*geometry)).captured(1).toInt();
        };
        // For example, X=100 and WIDTH=800 give a centre x of 500.
        const QPoint centre(value(QStringLiteral("X")) + value(QStringLiteral("WIDTH")) / 2,
                            value(QStringLiteral("Y")) + value(QStringLiteral("HEIGHT")) / 2);
        // The pill's capsule sits near the bottom of its window; put that over the editor.
        const QPoint topLeft(centre.x() - 210, centre.y() - 64);
        const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();

        OverlayModel model;
        model.setVisible(true);
        X11DesktopShell shell;
        QuickOverlayWindow pill(shell);
        pill.bind(model);
        // The frame is y-up, so its y is the bottom edge. With a screen height of 800 and
        // topLeft.y() of 300, y is 404, and the flip gives a top of 800 - 404 - 96 = 300.
        pill.setFrame(QRectF(topLeft.x(), screenHeight - topLeft.y() - 96, 420, 96));
        QCOMPARE(pill.frame(), QRectF(topLeft.x(), screenHeight - topLeft.y() - 96, 420, 96));
        pill.show();
        QVERIFY(pill.isVisible());
        const quint64 id = pill.window()->winId();

        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::windowInfo(id, QStringLiteral("Map State")),
                                  QStringLiteral("IsViewable"), wait);
        // The window manager does not reparent an override-redirect window. Its absolute position
        // is therefore exactly topLeft.
        QCOMPARE(DesktopApps::windowInfo(id, QStringLiteral("Override Redirect State")),
                 QStringLiteral("yes"));
        QCOMPARE(DesktopApps::windowInfo(id, QStringLiteral("Absolute upper-left X")).toInt(),
                 topLeft.x());
        QCOMPARE(DesktopApps::windowInfo(id, QStringLiteral("Absolute upper-left Y")).toInt(),
                 topLeft.y());
        QCOMPARE(DesktopApps::windowInfo(id, QStringLiteral("Width")).toInt(), 420);
        QCOMPARE(DesktopApps::windowInfo(id, QStringLiteral("Height")).toInt(), 96);
        QCOMPARE(DesktopApps::focusedWindow(), editor->window);
        // No compositor runs here: a shape cuts the window down to the capsule.
        const auto shape = DesktopApps::run(
            QStringLiteral("xwininfo"),
            {QStringLiteral("-shape"), QStringLiteral("-id"), QString::number(id)});
        QVERIFY(shape);
        const QRegularExpression bounding(QStringLiteral("Window shape extents:\\s*(\\d+)x(\\d+)"));
        const auto extents = bounding.match(QString::fromUtf8(*shape));
        QVERIFY2(extents.hasMatch(), shape->constData());
        // The shape must drop at least 16 px on each side. That leaves a width of at most 388 and
        // a height of at most 64.
        QVERIFY(extents.captured(1).toInt() < 420 - 2 * 16 + 1);
        QVERIFY(extents.captured(2).toInt() < 96 - 2 * 16 + 1);

        // Above the editor, and back on top when shown again after another window covered it.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
        // indexOf gives -1 for a window that is not a direct child of the root. The editor is
        // therefore compared through its frame from topLevel, while the override-redirect pill is
        // a root child itself.
        auto above = [&](xcb_window_t upper, xcb_window_t lower) {
            const QList<xcb_window_t> stack = stackedChildren(root);
            return stack.indexOf(upper) > stack.indexOf(lower);
        };
        QVERIFY(above(xcb_window_t(id), topLevel(xcb_window_t(editor->window))));
        QWindow cover;
        // The cover also bypasses the window manager and lets input through. It can rise over the
        // pill without taking focus or clicks from the editor.
        cover.setFlags(Qt::ToolTip | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                       Qt::WindowTransparentForInput);
        cover.setGeometry(QRect(topLeft, QSize(420, 96)));
        cover.show();
        QTRY_VERIFY_WITH_TIMEOUT(above(xcb_window_t(cover.winId()), xcb_window_t(id)), wait);
        // Showing the pill while it is still visible must raise it above the cover again.
        pill.show();
        QTRY_VERIFY_WITH_TIMEOUT(above(xcb_window_t(id), xcb_window_t(cover.winId())), wait);
        cover.hide();

        // The pointer over the capsule is over the editor, and a click there leaves the
        // editor focused and taking keys.
        QVERIFY(DesktopApps::xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                                      QString::number(centre.y())}));
        const QString under = DesktopApps::windowUnderPointer();
        QVERIFY(!under.isEmpty());
        // The pointer over the capsule must report some other window, because the pill lets the
        // pointer through.
        QVERIFY(under != QString::number(id));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("type"), QStringLiteral("XYZ")}));
        // The typed text appearing in the saved file shows that the click and keys reached the
        // editor.
        QVERIFY(apps.savedText(*editor).contains(QStringLiteral("XYZ")));
        QCOMPARE(DesktopApps::focusedWindow(), editor->window);

        pill.orderOut();
        QVERIFY(!pill.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::windowInfo(id, QStringLiteral("Map State")),
                                  QStringLiteral("IsUnMapped"), wait);
        QCOMPARE(DesktopApps::focusedWindow(), editor->window);
    }
};

// QTEST_MAIN builds a full GUI application, which primaryScreen and the xcb connection need.
QTEST_MAIN(QuickOverlayWindowTest)
#include "tst_quickoverlaywindow.moc"
