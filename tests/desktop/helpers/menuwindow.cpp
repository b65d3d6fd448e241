// A small window with a menu bar that, like many desktop applications, opens its menu bar on
// a lone Alt tap: menuwindow TITLE [DESKTOP-FILE-NAME] (the name goes into
// _KDE_NET_WM_DESKTOP_FILE before the window is shown). It reports on standard output: "ready
// <window id>" once shown, "text <base64>" whenever its text changes, and "menu" whenever the menu
// bar takes the keyboard or a menu opens.
#include <xcb/xcb.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTimer>
#include <cstdio>

namespace {

void report(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Alt alone focuses the menu bar, as in the Windows and KDE styles.
class AltNavigationStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class MenuWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            report("menu");
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(new AltNavigationStyle);

    QMainWindow window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QStringLiteral("Menu window"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Save"));
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Undo"));
    for (QMenu* menu : {file, edit}) {
        QObject::connect(menu, &QMenu::aboutToShow, [] { report("menu"); });
    }
    MenuWatcher watcher;
    window.menuBar()->installEventFilter(&watcher);
    QObject::connect(window.menuBar(), &QMenuBar::hovered, [] { report("menu"); });

    auto* text = new QPlainTextEdit;
    window.setCentralWidget(text);
    QObject::connect(text, &QPlainTextEdit::textChanged,
                     [text] { report("text " + text->toPlainText().toUtf8().toBase64()); });
    window.resize(500, 300);
    if (argc > 2) {
        auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11->connection();
        const auto atom = [c](const char* name) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
            const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return value;
        };
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                            atom("_KDE_NET_WM_DESKTOP_FILE"), atom("UTF8_STRING"), 8,
                            uint32_t(qstrlen(argv[2])), argv[2]);
        xcb_flush(c);
    }
    window.show();
    text->setFocus();
    QTimer::singleShot(
        0, [&window] { report("ready " + QByteArray::number(quint64(window.winId()))); });
    return app.exec();
}
