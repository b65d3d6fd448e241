#include <QRasterWindow>
#include <QTest>

#include "DesktopApps.h"
#include "HelperProcess.h"
#include "platform/EventMonitor.h"
#include "platform/KeySynthesizer.h"
#include "platform/QtClock.h"
#include "platform/x11/X11Desktop.h"

namespace {

constexpr EventMask everything = ~EventMask{0};
constexpr int wait = 10000;

// Every event one kind of monitor saw, in order.
struct Seen {
    QList<InputEvent> events;

    QList<InputEvent> of(InputEventType type) const {
        QList<InputEvent> matching;
        for (const InputEvent& event : events) {
            if (event.type == type) {
                matching.append(event);
            }
        }
        return matching;
    }
    qsizetype keyDowns(int keyCode) const {
        return std::count_if(events.begin(), events.end(), [keyCode](const InputEvent& event) {
            return event.type == InputEventType::KeyDown && event.keyCode == keyCode;
        });
    }
};

// A key no test presses otherwise: once it is seen, everything before it has been seen.
const QString sentinelKey = QStringLiteral("Escape");

}  // namespace

class X11EventMonitorTest : public QObject {
    Q_OBJECT

    QtClock clock;
    std::unique_ptr<X11Desktop> desktop;
    DesktopApps apps;
    DesktopApps::Editor editor;
    Seen global;
    Seen local;
    Subscription globalSubscription;
    Subscription localSubscription;

    void forget() {
        global = {};
        local = {};
    }
    // Once the sentinel's press is seen, everything the user did before it has been seen.
    bool pressSentinel() {
        const auto sentinels = [this] {
            return global.keyDowns(KeyCode::Escape) + local.keyDowns(KeyCode::Escape);
        };
        const qsizetype before = sentinels();
        return DesktopApps::xdotool({QStringLiteral("key"), sentinelKey}) &&
               QTest::qWaitFor([&] { return sentinels() > before; }, wait);
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<X11Desktop>(clock);
        QVERIFY(X11Desktop::isTrusted());
        QVERIFY(desktop->isUsable());
        globalSubscription = desktop->events().addGlobalMonitor(
            everything, [this](const InputEvent& event) { global.events.append(event); });
        localSubscription = desktop->events().addLocalMonitor(
            everything, [this](const InputEvent& event) { local.events.append(event); });
        const auto started = apps.startMousepad();
        QVERIFY(started);
        editor = *started;
    }

    void init() {
        QVERIFY(DesktopApps::focus(editor.window));
        QVERIFY(pressSentinel());
        forget();
    }

    void reportsModifierRolesFromTheKeymap_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("keyCode");  // -1: any
        QTest::addColumn<quint64>("flags");
        QTest::newRow("left Alt is Option")
            << "us"
            << ""
            << "Alt_L" << KeyCode::Alt << quint64(ModifierFlag::Alt);
        QTest::newRow("right Alt is Option")
            << "us"
            << ""
            << "Alt_R" << KeyCode::RightAlt << quint64(ModifierFlag::Alt);
        QTest::newRow("left Control")
            << "us"
            << ""
            << "Control_L" << KeyCode::Control << quint64(ModifierFlag::Control);
        QTest::newRow("right Control")
            << "us"
            << ""
            << "Control_R" << KeyCode::RightControl << quint64(ModifierFlag::Control);
        QTest::newRow("Shift") << "us"
                               << ""
                               << "Shift_L" << KeyCode::Shift << quint64(ModifierFlag::Shift);
        QTest::newRow("Super is Command")
            << "us"
            << ""
            << "Super_L" << KeyCode::Super << quint64(ModifierFlag::Super);
        QTest::newRow("AltGr is not Option") << "de"
                                             << ""
                                             << "ISO_Level3_Shift" << -1 << quint64(0);
        QTest::newRow("Caps Lock made Control is Control")
            << "us"
            << "caps:ctrl_modifier"
            << "Caps_Lock" << KeyCode::Control << quint64(ModifierFlag::Control);
    }
    void reportsModifierRolesFromTheKeymap() {
        QFETCH(QString, layout);
        QFETCH(QString, options);
        QFETCH(QString, key);
        QFETCH(int, keyCode);
        QFETCH(quint64, flags);
        auto resetKeymap = qScopeGuard([] {
            DesktopApps::run(QStringLiteral("setxkbmap"),
                             {QStringLiteral("-layout"), QStringLiteral("us"),
                              QStringLiteral("-option"), QString()});
        });
        QVERIFY(DesktopApps::run(QStringLiteral("setxkbmap"),
                                 {QStringLiteral("-layout"), layout, QStringLiteral("-option"),
                                  QString(), QStringLiteral("-option"), options}));

        // xdotool releases a modifier twice; the second release is no change.
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keydown"), key}));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keyup"), key}));
        QVERIFY(pressSentinel());

        // One press and one release of the key, whatever else xdotool presses to reach it.
        QList<InputEvent> changes;
        for (const InputEvent& event : global.of(InputEventType::FlagsChanged)) {
            const bool named = event.keyCode == KeyCode::Alt || event.keyCode == KeyCode::RightAlt;
            if (keyCode >= 0 ? event.keyCode == keyCode : !named) {
                changes.append(event);
            }
        }
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes[0].modifierFlags & 0xFF7F0000, flags);
        QCOMPARE(changes[1].modifierFlags & 0xFF7F0000, quint64(0));
        QCOMPARE(global.of(InputEventType::FlagsChanged).last().modifierFlags, quint64(0));
        QCOMPARE(global.of(InputEventType::KeyDown).size(), 1);  // the sentinel only
        QVERIFY(local.events.isEmpty());
    }

    void seesButtonsAndTheWheel_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<InputEventType>("expected");
        QTest::newRow("left") << "1" << InputEventType::LeftMouseDown;
        QTest::newRow("middle") << "2" << InputEventType::OtherMouseDown;
        QTest::newRow("right") << "3" << InputEventType::RightMouseDown;
        QTest::newRow("wheel") << "5" << InputEventType::ScrollWheel;
    }
    void seesButtonsAndTheWheel() {
        QFETCH(QString, button);
        QFETCH(InputEventType, expected);
        QVERIFY(DesktopApps::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                                      QString::number(editor.window), QStringLiteral("100"),
                                      QStringLiteral("100")}));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("click"), button}));
        QVERIFY(QTest::qWaitFor([&] { return !global.of(expected).isEmpty(); }, wait));
        QVERIFY(local.events.isEmpty());
        // Close whatever the click opened (a context menu) before the next case.
        QVERIFY(DesktopApps::focus(editor.window));
        QVERIFY(pressSentinel());
    }

    void marksOurOwnKeysAndOnlyThem() {
        auto menu = apps.startMenuWindow();  // Ctrl with letters does nothing there
        QVERIFY(menu);
        QVERIFY(DesktopApps::focus(menu->window));
        QVERIFY(pressSentinel());
        forget();

        const QString typed = QStringLiteral("qwertyuiop");
        HelperProcess* user = apps.startHelper(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), typed});
        constexpr int chords = 10;
        for (int i = 0; i < chords; ++i) {
            QVERIFY(desktop->keys().postChord(KeySynthesizer::Chord::Copy));
            QTest::qWait(5);  // lets the user's keys interleave with ours
        }
        QVERIFY(QTest::qWaitFor([&] { return !user->isRunning(); }, wait));
        QVERIFY(pressSentinel());

        int ours = 0;
        int users = 0;
        for (const InputEvent& event : global.of(InputEventType::KeyDown)) {
            if (event.sourceUserData == KeyEventMarker::value) {
                ++ours;
                QVERIFY(event.modifierFlags & ModifierFlag::Control);
            } else if (event.keyCode != KeyCode::Escape) {
                ++users;
                QVERIFY2(!(event.modifierFlags & ModifierFlag::Control),
                         "our Control leaked into the user's flags");
            }
        }
        QCOMPARE(ours, chords * 2);  // Control and C each time
        QCOMPARE(users, typed.size());
        QVERIFY2(global.of(InputEventType::FlagsChanged).isEmpty(),
                 "our own Control must not look like the user's modifier change");
    }

    void eventsForOurOwnWindowGoToLocalMonitors() {
        QRasterWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(DesktopApps::focus(window.winId()));
        QVERIFY(QTest::qWaitForWindowActive(&window));
        forget();
        QVERIFY(DesktopApps::xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
        QVERIFY(QTest::qWaitFor([&] { return local.keyDowns(KeyCode::Tab) > 0; }, wait));
        QVERIFY(global.keyDowns(KeyCode::Tab) == 0);
    }
};

QTEST_MAIN(X11EventMonitorTest)
#include "tst_x11eventmonitor.moc"
