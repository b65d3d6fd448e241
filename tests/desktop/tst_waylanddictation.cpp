#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include "DesktopApps.h"
#include "E2eStack.h"

namespace {

constexpr int wait = 20000;

QString run(const QString& program, const QStringList& arguments) {
    return QString::fromUtf8(DesktopApps::run(program, arguments).value_or("<failed>"));
}

// The app id of the window sway gives the keyboard, from its tree.
QString focusedAppId(const QJsonObject& node) {
    if (node.value(u"focused").toBool()) {
        return node.value(u"app_id").toString();
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            const QString found = focusedAppId(child.toObject());
            if (!found.isEmpty()) {
                return found;
            }
        }
    }
    return {};
}

QString focusedAppId() {
    const auto tree = DesktopApps::run(QStringLiteral("swaymsg"), {"-t", "get_tree"});
    return tree ? focusedAppId(QJsonDocument::fromJson(*tree).object()) : QString();
}

// The output as the compositor shows it, read through its screencopy protocol.
QImage screenshot() {
    const auto picture = DesktopApps::run(QStringLiteral("grim"), {"-t", "ppm", "-"});
    return picture ? QImage::fromData(*picture).convertToFormat(QImage::Format_RGB32) : QImage();
}

// The box of the pixels within the region that differ from the earlier picture.
QRect changedWithin(const QImage& now, const QImage& before, const QRect& region) {
    QRect changed;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb a = now.pixel(x, y);
            const QRgb b = before.pixel(x, y);
            const int difference =
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            if (difference > 48) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

}  // namespace

// The real application on a Wayland desktop (sway, headless): a dictation started and ended by
// a key that sway binds to `voxlin --toggle`, holds read from the keyboard's event records,
// the text landing in a terminal (foot) and a GTK editor (mousepad, read back through the
// accessibility bus), and the user's clipboard given back as it was.
class WaylandDictationTest : public QObject {
    Q_OBJECT

    E2eStack stack{{VOXLIN_APP, VOXLIN_SERVER, VOXLIN_SIGNIN, VOXLIN_INFO_FILE}};
    DesktopApps apps;
    QString speechFile;
    QString terminalOutput;
    qint64 editorPid = 0;
    int keyboard = -1;  // the writing end of the application's key-event pipe

    QString editorText() {
        return stack.focusedText(editorPid).value_or(QStringLiteral("<unreadable>"));
    }

    // Keys typed as another client would, through a virtual keyboard of wtype's. A fresh virtual
    // keyboard's first key can arrive before the compositor has its keymap: a Shift tap goes
    // first, where a loss does no harm.
    static bool type(QStringList arguments) {
        arguments.prepend(QStringLiteral("Shift_L"));
        arguments.prepend(QStringLiteral("-k"));
        return DesktopApps::run(QStringLiteral("wtype"), arguments).has_value();
    }

    bool focus(const QString& appId) {
        run(QStringLiteral("swaymsg"), {QStringLiteral("[app_id=\"%1\"] focus").arg(appId)});
        return QTest::qWaitFor([&] { return focusedAppId() == appId; }, wait);
    }

    // A key as the keyboard's device reports it: the event, then the end of the frame.
    bool key(int code, bool down) {
        input_event events[2]{};
        events[0].type = EV_KEY;
        events[0].code = quint16(code);
        events[0].value = down ? 1 : 0;
        events[1].type = EV_SYN;
        events[1].code = SYN_REPORT;
        return ::write(keyboard, events, sizeof events) == sizeof events;
    }

    // The application's last lines, to tell why a step failed.
    QString applicationLog() const {
        return stack.application() ? stack.application()->lines().mid(-20).join('\n') : QString();
    }

    // Speaks once the application records; empty on success, else the step that failed.
    QString speak() {
        if (!QTest::qWaitFor([] { return E2eStack::holdsKeyboard(); }, wait)) {
            return QStringLiteral("the application did not start recording");
        }
        return E2eStack::play(speechFile) ? QString()
                                          : QStringLiteral("the speech could not be played");
    }

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), "needs the Wayland session");
        QCOMPARE(stack.startService(), QString());
        speechFile = stack.scratchPath(QStringLiteral("speech.wav"));
        QVERIFY(E2eStack::synthesize(QStringLiteral("hello world, this is a dictation test"),
                                     speechFile));

        const QString pipe = stack.scratchPath(QStringLiteral("keyboard"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        keyboard = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(keyboard >= 0);
        qputenv("VOXLIN_INPUT_EVENTS", pipe.toLocal8Bit());
        QCOMPARE(run(QStringLiteral("swaymsg"),
                     {QStringLiteral("bindsym --no-repeat F9 exec %1 --toggle").arg(VOXLIN_APP)})
                     .contains(QLatin1String("\"success\": true")),
                 true);

        terminalOutput = stack.scratchPath(QStringLiteral("terminal"));
        apps.startHelper(QStringLiteral("foot"),
                         {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("stty raw -echo; cat > '%1'").arg(terminalOutput)});
        QVERIFY(QTest::qWaitFor([&] { return focusedAppId() == QLatin1String("foot"); }, wait));
        qputenv("GDK_BACKEND", "wayland");
        HelperProcess* editor = apps.startHelper(
            QStringLiteral("mousepad"),
            {QStringLiteral("--disable-server"), stack.scratchPath(QStringLiteral("note.txt"))});
        QVERIFY(QTest::qWaitFor([&] { return focusedAppId() == QLatin1String("mousepad"); }, wait));
        editorPid = editor->pid();
        QCOMPARE(stack.startApplication(), QString());
    }

    void cleanupTestCase() {
        if (keyboard >= 0) {
            ::close(keyboard);
        }
    }

    void aKeyBoundInSwayDictatesIntoTheTerminal() {
        QVERIFY(focus(QStringLiteral("foot")));
        // The user's own clipboard, in a type of its own, must come back byte for byte.
        const QString own = QStringLiteral("<i>the user's own</i>");
        run(QStringLiteral("wl-copy"),
            {QStringLiteral("--type"), QStringLiteral("text/html"), own});
        stack.scriptTranscription(QStringLiteral("echo bound in sway"));
        stack.scriptRewrite(QStringLiteral("echo bound in sway."));

        QVERIFY(type({QStringLiteral("-k"), QStringLiteral("F9")}));
        QCOMPARE(speak(), QString());
        QVERIFY(type({QStringLiteral("-k"), QStringLiteral("F9")}));

        QTRY_VERIFY_WITH_TIMEOUT(QFile(terminalOutput).open(QIODevice::ReadOnly), wait);
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                QFile file(terminalOutput);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }(),
            QByteArray("echo bound in sway."), wait);
        QTRY_COMPARE_WITH_TIMEOUT(run(QStringLiteral("wl-paste"),
                                      {QStringLiteral("--no-newline"), QStringLiteral("--type"),
                                       QStringLiteral("text/html")}),
                                  own, wait);
    }

    void holdingAltAloneDictatesIntoTheEditor() {
        QVERIFY(focus(QStringLiteral("mousepad")));
        stack.scriptTranscription(QStringLiteral("Words from a hold"));
        stack.scriptRewrite(QStringLiteral("Words from a hold, on Wayland."));
        QVERIFY(key(KEY_LEFTALT, true));
        const QString spoken = speak();
        QVERIFY(key(KEY_LEFTALT, false));
        QCOMPARE(spoken, QString());
        QTRY_COMPARE_WITH_TIMEOUT(editorText(), QStringLiteral("Words from a hold, on Wayland."),
                                  wait);
    }

    // GTK on Wayland gives its caret within its window, which says nothing of where on the
    // screen it is: the pill stands above the bottom centre of the output instead, in the
    // overlay layer, and the editor keeps the keyboard.
    void thePillShowsAboveTheEditorWithoutTakingTheFocus() {
        QVERIFY(focus(QStringLiteral("mousepad")));
        // Alone on the output, the editor's white is all that lies under the pill.
        run(QStringLiteral("swaymsg"), {QStringLiteral("[app_id=\"mousepad\"] fullscreen enable")});
        const auto restore = qScopeGuard([] {
            run(QStringLiteral("swaymsg"),
                {QStringLiteral("[app_id=\"mousepad\"] fullscreen disable")});
        });
        const QRect output(0, 0, 1280, 800);  // session.sh's headless output
        const QRect bottom(0, output.height() * 3 / 4, output.width(), output.height() / 4);
        QImage before;
        // The editor settles into its new size before it is the background to compare with.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage now = screenshot();
                const bool settled = !now.isNull() && !before.isNull() &&
                                     changedWithin(now, before, bottom).isEmpty();
                before = now;
                return settled;
            },
            wait));
        stack.scriptTranscription(QStringLiteral("Under the pill"));
        stack.scriptRewrite(QStringLiteral("Under the pill."));

        QVERIFY(key(KEY_LEFTALT, true));
        QRect pill;
        const bool shown = QTest::qWaitFor(
            [&] {
                pill = changedWithin(screenshot(), before, bottom);
                return pill.width() > 100;
            },
            wait);
        const QString focused = focusedAppId();
        const QString spoken = speak();
        QVERIFY(key(KEY_LEFTALT, false));
        QVERIFY2(shown, qPrintable(applicationLog()));
        QCOMPARE(focused, QStringLiteral("mousepad"));
        QCOMPARE(spoken, QString());
        QVERIFY2(qAbs(pill.center().x() - output.center().x()) <= 4 &&
                     pill.bottom() < output.bottom() - 16,
                 qPrintable(QStringLiteral("the pill is at %1,%2 %3x%4")
                                .arg(pill.x())
                                .arg(pill.y())
                                .arg(pill.width())
                                .arg(pill.height())));
        QTRY_VERIFY_WITH_TIMEOUT(editorText().endsWith(QLatin1String("Under the pill.")), wait);
        QVERIFY(QTest::qWaitFor(
            [&] { return changedWithin(screenshot(), before, bottom).isEmpty(); }, wait));
        QCOMPARE(focusedAppId(), QStringLiteral("mousepad"));
    }

    // The focused application sees the user's Alt as well: alone, its release would open the
    // menu bar, which would then take the pasted text.
    void altReleasedAfterADictationOpensNoMenu() {
        HelperProcess* window = apps.startHelper(
            QStringLiteral("env"), {QStringLiteral("QT_QPA_PLATFORM=wayland"),
                                    QStringLiteral(VOXLIN_MENUWINDOW), QStringLiteral("Menu")});
        QVERIFY(!window->waitForLine(QStringLiteral("ready")).isEmpty());
        QVERIFY(focus(QStringLiteral("menuwindow")));
        HelperProcess* user = apps.startHelper(QStringLiteral(VOXLIN_VKEYBOARD), {});
        QVERIFY(!user->waitForLine(QStringLiteral("ready")).isEmpty());
        const auto userKey = [user](const QByteArray& command) {
            const qsizetype answers = user->count(QStringLiteral("ok"));
            user->write(command + '\n');
            return QTest::qWaitFor([&] { return user->count(QStringLiteral("ok")) > answers; },
                                   wait);
        };
        // The window does open its menu bar on a lone Alt.
        QVERIFY(userKey("down Alt_L") && userKey("up Alt_L"));
        QVERIFY(!window->waitForLine(QStringLiteral("menu")).isEmpty());
        QVERIFY(userKey("down Escape") && userKey("up Escape"));

        const qsizetype menus = window->count(QStringLiteral("menu"));
        stack.scriptTranscription(QStringLiteral("Past the menu bar"));
        stack.scriptRewrite(QStringLiteral("Past the menu bar."));
        QVERIFY(userKey("down Alt_L"));
        QVERIFY(key(KEY_LEFTALT, true));
        const QString spoken = speak();
        QVERIFY(key(KEY_LEFTALT, false));
        QVERIFY(userKey("up Alt_L"));
        QCOMPARE(spoken, QString());
        const QString landed = QStringLiteral("text ") +
                               QString::fromLatin1(QByteArray("Past the menu bar.").toBase64());
        QVERIFY2(!window->waitForLine(landed, wait).isEmpty(), qPrintable(applicationLog()));
        QCOMPARE(window->count(QStringLiteral("menu")), menus);
    }

    void holdingCtrlOverASelectionRewritesItInPlace() {
        QVERIFY(focus(QStringLiteral("mousepad")));
        // Typed over what was there, then all selected: one virtual keyboard for all of it.
        const QStringList selectAll{QStringLiteral("-M"), QStringLiteral("ctrl"),
                                    QStringLiteral("-k"), QStringLiteral("a"),
                                    QStringLiteral("-m"), QStringLiteral("ctrl")};
        QVERIFY(type(selectAll + QStringList{QStringLiteral("the quick brown fox")} + selectAll));
        QTRY_COMPARE_WITH_TIMEOUT(editorText(), QStringLiteral("the quick brown fox"), wait);
        stack.scriptRewrite(QStringLiteral("The quick brown wolf."));

        QVERIFY(key(KEY_LEFTCTRL, true));
        const bool rewritten = QTest::qWaitFor(
            [&] { return editorText() == QLatin1String("The quick brown wolf."); }, wait);
        QVERIFY(key(KEY_LEFTCTRL, false));
        QVERIFY2(rewritten, qPrintable(editorText() + QLatin1Char('\n') + applicationLog()));
    }
};

QTEST_MAIN(WaylandDictationTest)
#include "tst_waylanddictation.moc"
