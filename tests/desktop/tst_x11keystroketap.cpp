#include <QTest>

#include "DesktopApps.h"
#include "platform/EventMonitor.h"
#include "platform/KeystrokeTap.h"
#include "platform/QtClock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11GrabThread.h"

namespace {

constexpr int wait = 10000;

QStringList keys(const QString& line) {
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// True when another client can grab the keyboard, i.e. nobody holds it.
bool keyboardIsFree() {
    X11Connection other;
    XcbReply<xcb_grab_keyboard_reply_t> reply(
        xcb_grab_keyboard_reply(other.get(),
                                xcb_grab_keyboard(other.get(), 0, other.root(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));
    const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    xcb_ungrab_keyboard(other.get(), XCB_CURRENT_TIME);
    other.sync();
    return free;
}

// evdev keycodes, as Xvfb uses them.
constexpr xcb_keycode_t escapeKey = 9;
constexpr xcb_keycode_t altKey = 64;

// A grab thread whose event handler the test can call, to hand it events as the server
// stamped them at some earlier point.
class ReplayingGrabThread : public X11GrabThread {
public:
    using X11GrabThread::X11GrabThread;

    /// The number of a request sent now; events stamped with it came before any later one.
    uint16_t requestNow() {
        return static_cast<uint16_t>(xcb_no_operation(connection().get()).sequence);
    }
    void replay(uint8_t type, xcb_keycode_t keycode, uint16_t sequence) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = keycode;
        event.sequence = sequence;
        event.root = connection().root();
        event.same_screen = 1;
        handleEvent(reinterpret_cast<const xcb_generic_event_t*>(&event));
    }
};

}  // namespace

class X11KeystrokeTapTest : public QObject {
    Q_OBJECT

    QtClock clock;
    std::unique_ptr<X11Desktop> desktop;
    DesktopApps apps;
    DesktopApps::Editor editor;
    QList<InputEvent> caught;
    bool altDown = false;
    Subscription monitor;

    QString caughtText() const {
        QString text;
        for (const InputEvent& event : caught) {
            if (event.type == InputEventType::KeyDown) {
                text += event.characters;
            }
        }
        return text;
    }
    // The user starts holding Alt, as for a dictation.
    bool holdAlt() {
        return DesktopApps::xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}) &&
               QTest::qWaitFor([this] { return altDown; }, wait);
    }
    bool releaseAlt() {
        return DesktopApps::xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}) &&
               QTest::qWaitFor([this] { return !altDown; }, wait);
    }

    // Holds Alt, enables the tap, types, lets go of Alt and waits for the grab to end.
    void catchWhileHoldingAlt(const QString& typed) {
        QVERIFY(holdAlt());
        QVERIFY(desktop->tap().setEnabled(true));
        QVERIFY(desktop->tap().isEnabled());
        QVERIFY(DesktopApps::xdotool(QStringList{QStringLiteral("key")} + keys(typed)));
        QVERIFY(releaseAlt());
        // The grabbed release of Alt ends the grab by itself.
        QVERIFY(QTest::qWaitFor([this] { return !desktop->tap().isEnabled(); }, wait));
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<X11Desktop>(clock);
        QVERIFY(desktop->isUsable());
        monitor = desktop->events().addGlobalMonitor(
            eventMaskBit(InputEventType::FlagsChanged),
            [this](const InputEvent& event) { altDown = event.modifierFlags & ModifierFlag::Alt; });
        QVERIFY(desktop->tap().install([this](const InputEvent& event) {
            caught.append(event);
            return true;
        }));
        const auto started = apps.startMousepad();
        QVERIFY(started);
        editor = *started;
    }

    void init() {
        caught.clear();
        QVERIFY(DesktopApps::focus(editor.window));
    }

    void cleanup() {
        DesktopApps::run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
        desktop->tap().setEnabled(false);
        QVERIFY(keyboardIsFree());
    }

    void catchesKeysTypedWhileAltIsHeld_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("typed");  // xdotool key arguments, Alt held throughout
        QTest::addColumn<QString>("text");
        QTest::newRow("Shift applies, Alt does not") << "us"
                                                     << "e shift+e h i"
                                                     << "eEhi";
        QTest::newRow("AltGr applies") << "de"
                                       << "ISO_Level3_Shift+q"
                                       << "@";
        QTest::newRow("the layout's Shift level") << "de"
                                                  << "shift+2 z"
                                                  << "\"z";
    }
    void catchesKeysTypedWhileAltIsHeld() {
        QFETCH(QString, layout);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QVERIFY(DesktopApps::run(QStringLiteral("setxkbmap"), {layout}));
        catchWhileHoldingAlt(typed);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(caughtText(), text);
        for (const InputEvent& event : caught) {
            QVERIFY(!(event.modifierFlags & ModifierFlag::Control));
        }

        QVERIFY(DesktopApps::xdotool({QStringLiteral("type"), QStringLiteral("after")}));
        QCOMPARE(apps.savedText(editor), QStringLiteral("after"));
        QVERIFY(DesktopApps::xdotool(
            {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    }

    void givesSpecialKeysTheirCodes() {
        catchWhileHoldingAlt(QStringLiteral("Return KP_Enter Tab BackSpace Escape Left"));
        QVERIFY(!QTest::currentTestFailed());
        QList<int> codes;
        for (const InputEvent& event : caught) {
            if (event.type == InputEventType::KeyDown) {
                codes.append(event.keyCode);
            }
        }
        QCOMPARE(codes.mid(0, 5), (QList<int>{KeyCode::Return, KeyCode::KeypadEnter, KeyCode::Tab,
                                              KeyCode::Delete, KeyCode::Escape}));
        QCOMPARE(codes.size(), 6);
        QVERIFY(!QList<int>({KeyCode::Return, KeyCode::Tab, KeyCode::Delete, KeyCode::Escape,
                             KeyCode::V, KeyCode::C})
                     .contains(codes.last()));
    }

    void ignoresKeysHeldSinceBeforeTheGrab() {
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keydown"), QStringLiteral("x")}));
        QVERIFY(holdAlt());
        QVERIFY(desktop->tap().setEnabled(true));
        QTest::qWait(1200);  // long enough for the server to autorepeat x (after 660 ms)
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keyup"), QStringLiteral("x")}));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("key"), QStringLiteral("y")}));
        QVERIFY(releaseAlt());
        QVERIFY(QTest::qWaitFor([this] { return !desktop->tap().isEnabled(); }, wait));
        QCOMPARE(caughtText(), QStringLiteral("y"));

        QVERIFY(DesktopApps::xdotool({QStringLiteral("type"), QStringLiteral("z")}));
        QCOMPARE(apps.savedText(editor), QStringLiteral("xz"));  // x once, before the grab
        QVERIFY(DesktopApps::xdotool(
            {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    }

    void dropsKeysSentToAnEarlierGrab() {
        // Keys of the last grab can still wait unread in the queue when the next one starts;
        // an Esc among them would cancel the next recording, a release of Alt end its grab.
        QList<InputEvent> events;
        ReplayingGrabThread grab([&](const InputEvent& event) { events.append(event); }, [] {});
        QVERIFY(grab.isUsable());
        const uint16_t before = grab.requestNow();
        QVERIFY(holdAlt());
        QCOMPARE(grab.grab(), X11GrabThread::GrabResult::Grabbed);
        grab.replay(XCB_KEY_PRESS, escapeKey, before);
        grab.replay(XCB_KEY_RELEASE, escapeKey, before);
        grab.replay(XCB_KEY_RELEASE, altKey, before);
        QVERIFY(DesktopApps::xdotool({QStringLiteral("key"), QStringLiteral("y")}));
        QVERIFY(QTest::qWaitFor([&] { return events.size() == 2; }, wait));
        QCOMPARE(events.first().characters, QStringLiteral("y"));
        QVERIFY(grab.isGrabbed());
        QVERIFY(releaseAlt());
        QVERIFY(QTest::qWaitFor([&] { return !grab.isGrabbed(); }, wait));
    }

    void isRefusedWhileAnotherClientHoldsTheKeyboard() {
        X11Connection holder;
        XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
            holder.get(),
            xcb_grab_keyboard(holder.get(), 0, holder.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                              XCB_GRAB_MODE_ASYNC),
            nullptr));
        QVERIFY(reply && reply->status == XCB_GRAB_STATUS_SUCCESS);
        QVERIFY(holdAlt());  // raw events keep coming during another client's grab
        QVERIFY(!desktop->tap().setEnabled(true));
        QVERIFY(!desktop->tap().isEnabled());
        QVERIFY(releaseAlt());
        xcb_ungrab_keyboard(holder.get(), XCB_CURRENT_TIME);
        holder.sync();
    }

    void isRefusedWhenNoModifierHoldsIt() {
        // Nothing held could end such a grab.
        QVERIFY(!desktop->tap().setEnabled(true));
        QVERIFY(keyboardIsFree());
    }

    void neverLeavesTheKeyboardGrabbed_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("disabled") << false;
        QTest::newRow("destroyed") << true;
    }
    void neverLeavesTheKeyboardGrabbed() {
        QFETCH(bool, destroy);
        QVERIFY(holdAlt());
        QVERIFY(desktop->tap().setEnabled(true));
        QVERIFY(!keyboardIsFree());
        if (destroy) {
            monitor.reset();
            desktop.reset();
        } else {
            QVERIFY(desktop->tap().setEnabled(false));
        }
        QVERIFY(keyboardIsFree());
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        if (destroy) {
            initTestCase();
        } else {
            QVERIFY(QTest::qWaitFor([this] { return !altDown; }, wait));
        }
    }
};

QTEST_MAIN(X11KeystrokeTapTest)
#include "tst_x11keystroketap.moc"
