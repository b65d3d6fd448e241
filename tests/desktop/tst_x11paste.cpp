#include <QTest>
#include <QWindow>

#include "DesktopApps.h"
#include "FakeUsageEvents.h"
#include "HelperProcess.h"
#include "ObservedClock.h"
#include "core/TextInserter.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/x11/X11Desktop.h"

namespace {

constexpr int wait = 10000;
const QString dictated = QString::fromUtf8("Dictated ünïcode text ✓");
const QString text = QStringLiteral("text/plain");

// How `cat -v` shows bytes: ^X for control characters, M- before bytes above 127.
QByteArray catV(const QByteArray& bytes) {
    QByteArray shown;
    for (const char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 128) {
            shown += "M-";
            byte -= 128;
        }
        if (byte < 32) {
            shown += '^';
            shown += char(byte + 64);
        } else if (byte == 127) {
            shown += "^?";
        } else {
            shown += char(byte);
        }
    }
    return shown;
}

}  // namespace

class X11PasteTest : public QObject {
    Q_OBJECT

    ObservedClock clock;
    std::unique_ptr<X11Desktop> desktop;
    SimAccessibility accessibility;  // trusted
    FakeUsageEvents events;
    std::unique_ptr<TextInserter> inserter;
    DesktopApps apps;

    // Inserts and waits until the earlier clipboard came back.
    bool insertAndRestore(const QString& insertedText) {
        const int before = clock.fired;
        return inserter->insert(insertedText) &&
               QTest::qWaitFor([&] { return clock.fired > before; }, wait);
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<X11Desktop>(clock);
        QVERIFY(desktop->isUsable());
        inserter = std::make_unique<TextInserter>(desktop->pasteboard(), desktop->keys(),
                                                  accessibility, clock, events);
    }

    void pastesIntoTheFocusedApplicationAndRestores_data() {
        QTest::addColumn<QString>("application");
        QTest::newRow("GTK editor") << "mousepad";
        QTest::newRow("xterm: Shift+Insert with PRIMARY") << "xterm";
        QTest::newRow("Qt window with a menu bar") << "menuwindow";
    }
    void pastesIntoTheFocusedApplicationAndRestores() {
        QFETCH(QString, application);
        QVERIFY(apps.ownClipboard({{text, "the user's clipboard"}}));
        QVERIFY(apps.ownClipboard({{text, "the user's selection"}}, true));

        if (application == QLatin1String("mousepad")) {
            const auto editor = apps.startMousepad();
            QVERIFY(editor);
            QVERIFY(DesktopApps::focus(editor->window));
            QVERIFY(insertAndRestore(dictated));
            QCOMPARE(apps.savedText(*editor), dictated);
        } else if (application == QLatin1String("xterm")) {
            const auto terminal = apps.startXterm();
            QVERIFY(terminal);
            QVERIFY(DesktopApps::focus(terminal->window));
            QVERIFY(insertAndRestore(dictated));
            const QByteArray expected = catV(dictated.toUtf8());
            QCOMPARE(apps.terminalOutputContaining(*terminal, expected), expected);
        } else {
            const auto menu = apps.startMenuWindow();
            QVERIFY(menu);
            QVERIFY(DesktopApps::focus(menu->window));
            QVERIFY(insertAndRestore(dictated));
            QVERIFY(!menu->process->waitForLine("text " + dictated.toUtf8().toBase64()).isEmpty());
            QCOMPARE(menu->process->count(QStringLiteral("menu")), 0);
        }
        QCOMPARE(DesktopApps::readClipboard(text), QByteArray("the user's clipboard"));
        QCOMPARE(DesktopApps::readClipboard(text, true), QByteArray("the user's selection"));
        QVERIFY(events.recorded.isEmpty());
    }

    // A slow target (a remote desktop window, a busy terminal) reads the clipboard well after
    // our chord: it still gets the dictated text, and the user's clipboard comes back once it
    // has read it.
    void aSlowTargetStillGetsTheDictatedText_data() {
        QTest::addColumn<bool>("primary");  // a terminal, which pastes PRIMARY
        QTest::newRow("CLIPBOARD") << false;
        QTest::newRow("PRIMARY lent to a terminal") << true;
    }
    void aSlowTargetStillGetsTheDictatedText() {
        QFETCH(bool, primary);
        QVERIFY(apps.ownClipboard({{text, "the user's clipboard"}}));
        QVERIFY(apps.ownClipboard({{text, "the user's selection"}}, true));
        QWindow target;  // takes the chord and reads nothing
        target.resize(200, 100);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        if (primary) {
            // Named as xterm, it gets Shift+Insert and PRIMARY.
            QVERIFY(
                DesktopApps::xdotool({QStringLiteral("set_window"), QStringLiteral("--class"),
                                      QStringLiteral("XTerm"), QStringLiteral("--classname"),
                                      QStringLiteral("xterm"), QString::number(target.winId())}));
        }
        QVERIFY(DesktopApps::focus(target.winId()));
        const int before = clock.fired;
        QVERIFY(inserter->insert(dictated));
        // Past the 0.6 s at which they came back, whether read or not.
        QTest::qWait(1500);
        QCOMPARE(DesktopApps::readClipboard(text, primary), dictated.toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::readClipboard(text, true),
                                  std::optional<QByteArray>("the user's selection"), wait);
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::readClipboard(text),
                                  std::optional<QByteArray>("the user's clipboard"), wait);
        QVERIFY(clock.fired > before);
    }

    void neverReleasesAControlKeyTheUserHolds() {
        const auto editor = apps.startMousepad();
        QVERIFY(editor);
        QVERIFY(DesktopApps::focus(editor->window));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}));
        auto release = qScopeGuard([] {
            DesktopApps::xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")});
        });
        QVERIFY(insertAndRestore(QStringLiteral("polished")));
        // Still holding Control, the user saves: Ctrl+S, not an "s" typed into the text.
        QVERIFY(DesktopApps::xdotool({QStringLiteral("key"), QStringLiteral("s")}));
        QDeadlineTimer deadline(wait);
        QFile file(editor->path);
        QByteArray saved;
        while (saved.isEmpty() && !deadline.hasExpired()) {
            QTest::qWait(50);
            saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            file.close();
        }
        QCOMPARE(saved, QByteArray("polished"));
    }

    // Ctrl+Alt+V or Ctrl+Shift+V would not paste: the held key is lifted around the chord, at
    // once, and is down again afterwards.
    void liftsAModifierTheUserHoldsAroundThePaste_data() {
        QTest::addColumn<QString>("modifier");
        QTest::addColumn<QString>("typedAfter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Alt") << "Alt_L" << QString() << "lifted";
        QTest::newRow("Shift, still down after") << "Shift_L"
                                                 << "a"
                                                 << "liftedA";
    }
    void liftsAModifierTheUserHoldsAroundThePaste() {
        QFETCH(QString, modifier);
        QFETCH(QString, typedAfter);
        QFETCH(QString, expected);
        const auto editor = apps.startMousepad();
        QVERIFY(editor);
        QVERIFY(DesktopApps::focus(editor->window));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keydown"), modifier}));
        auto release = qScopeGuard([&] {
            DesktopApps::xdotool({QStringLiteral("keyup"), modifier});
        });
        QVERIFY(insertAndRestore(QStringLiteral("lifted")));
        if (!typedAfter.isEmpty()) {
            QVERIFY(DesktopApps::xdotool({QStringLiteral("key"), typedAfter}));
        }
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keyup"), modifier}));
        QCOMPARE(apps.savedText(*editor), expected);
    }
};

QTEST_MAIN(X11PasteTest)
#include "tst_x11paste.moc"
