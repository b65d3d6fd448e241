/*
 * Plays raw Linux input_event records through pipes into EvdevEventMonitor, as if each pipe were a
 * keyboard device. The tests check the events its global and local monitors report. Harness owns
 * the monitor, subscribes to both kinds of monitor with every event type, and keeps the write end
 * of each pipe. A test writes frames, then spins the event loop until enough events arrived or
 * until the monitor drops a closed device. describe() turns each event into a short "kind key
 * flags" string, so expectations read as lists.
 */
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QRasterWindow>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "platform/wayland/EvdevEventMonitor.h"

// XkbNames travels in a data column, so it must be known to QVariant.
Q_DECLARE_METATYPE(XkbNames)

using namespace std::chrono_literals;

namespace {

// The event is zero-initialised, so the timestamp stays zero. Only type, code and value are set,
// and the bytes are copied in the layout a kernel evdev device writes.
QByteArray record(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return QByteArray(reinterpret_cast<const char*>(&event), sizeof event);
}

// One frame: the change and its SYN_REPORT.
QByteArray key(int code, int value) {
    return record(EV_KEY, static_cast<std::uint16_t>(code), value) + record(EV_SYN, SYN_REPORT, 0);
}
// For EV_KEY, value 1 is a press and 0 a release; value 2, an autorepeat, is written directly with
// key() where needed.
QByteArray down(int code) {
    return key(code, 1);
}
QByteArray up(int code) {
    return key(code, 0);
}
// A tap is two frames: press with its SYN_REPORT, then release with its SYN_REPORT.
QByteArray tap(int code) {
    return down(code) + up(code);
}

// Set flags are listed in a fixed order and joined with '+', so Shift plus Control reads
// "Shift+Control"; no flags gives "-".
QString flagNames(std::uint64_t flags) {
    QStringList names;
    for (const auto& [flag, name] :
         {std::pair{ModifierFlag::CapsLock, "CapsLock"}, std::pair{ModifierFlag::Shift, "Shift"},
          std::pair{ModifierFlag::Control, "Control"}, std::pair{ModifierFlag::Alt, "Alt"},
          std::pair{ModifierFlag::Super, "Super"}}) {
        if ((flags & flag) != 0) {
            names << QString::fromLatin1(name);
        }
    }
    return names.isEmpty() ? QStringLiteral("-") : names.join('+');
}

// Five keys get fixed names. Any other key shows the characters the monitor produced for it, or
// its numeric key code when it produced none, as with "364" for AltGr in the German row.
QString keyName(const InputEvent& event) {
    switch (event.keyCode) {
        case KeyCode::Alt:
            return QStringLiteral("Alt");
        case KeyCode::Control:
            return QStringLiteral("Control");
        case KeyCode::Shift:
            return QStringLiteral("Shift");
        case KeyCode::CapsLock:
            return QStringLiteral("CapsLock");
        case KeyCode::Tab:
            return QStringLiteral("Tab");
        default:
            return event.characters.isEmpty() ? QString::number(event.keyCode) : event.characters;
    }
}

// "flags Alt Alt": the event, its key and the modifier flags after it.
QString describe(const InputEvent& event) {
    switch (event.type) {
        case InputEventType::FlagsChanged:
            return QStringLiteral("flags %1 %2")
                .arg(keyName(event), flagNames(event.modifierFlags));
        case InputEventType::KeyDown:
        case InputEventType::KeyUp: {
            const bool isDown = event.type == InputEventType::KeyDown;
            // Autorepeat takes precedence: a KeyDown marked isAutoRepeat reads "repeat", not
            // "down".
            return QStringLiteral("%1 %2 %3")
                .arg(event.isAutoRepeat ? "repeat"
                     : isDown           ? "down"
                                        : "up",
                     keyName(event), flagNames(event.modifierFlags));
        }
        case InputEventType::LeftMouseDown:
            return QStringLiteral("left down");
        case InputEventType::LeftMouseUp:
            return QStringLiteral("left up");
        case InputEventType::RightMouseDown:
            return QStringLiteral("right down");
        case InputEventType::RightMouseUp:
            return QStringLiteral("right up");
        case InputEventType::OtherMouseDown:
            return QStringLiteral("other down");
        case InputEventType::OtherMouseUp:
            return QStringLiteral("other up");
        case InputEventType::ScrollWheel:
            return QStringLiteral("scroll");
    }
    // Reached only for a type value that none of the cases above handle.
    return QStringLiteral("?");
}

// Every bit set, so each monitor subscribes to every event type.
constexpr EventMask allEvents = ~EventMask{0};

// Runs the event loop until done() holds. The records are in the pipe before it runs, so a
// passing run never waits; the bound only ends a failing one.
bool runUntil(const std::function<bool()>& done) {
    // Once the single-shot bound fires it is no longer active, and the loop gives up.
    // WaitForMoreEvents blocks until some event arrives, and the timer's own firing is one, so a
    // stuck run still wakes up to notice.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(20s);
    while (!done()) {
        if (!bound.isActive()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A monitor reading pipes that play keyboards, with what its global and local monitors saw.
class Harness {
public:
    // The default keymap is US with the other two names empty. Both callbacks capture this, which
    // is why copying is deleted below.
    explicit Harness(const XkbNames& names = {QStringLiteral("us"), {}, {}}) : monitor(names) {
        m_subscriptions[0] = monitor.addGlobalMonitor(
            allEvents, [this](const InputEvent& event) { global << describe(event); });
        m_subscriptions[1] = monitor.addLocalMonitor(
            allEvents, [this](const InputEvent& event) { local << describe(event); });
    }
    // Unplugged devices hold -1 here, so only the write ends still open are really closed.
    ~Harness() {
        for (const int fd : m_writers) {
            ::close(fd);
        }
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    /// A new device; returns its number for write() and close().
    int plugIn() {
        // The read end goes to the monitor and the write end stays here. The device number is the
        // index into m_writers, so the first device is 0 and the second is 1.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            qFatal("no pipe");
        }
        monitor.addDevice(fds[0], QStringLiteral("keyboard %1").arg(m_writers.size()));
        m_writers << fds[1];
        return static_cast<int>(m_writers.size()) - 1;
    }
    void write(int device, const QByteArray& bytes) {
        // A short write fails the comparison, and QCOMPARE then returns from this function.
        QCOMPARE(::write(m_writers[device], bytes.constData(), bytes.size()), bytes.size());
    }
    /// Writes and waits until the monitors saw this many events in all.
    [[nodiscard]] bool writeAndSee(int device, const QByteArray& bytes, int seen) {
        write(device, bytes);
        // seen is a running total over both monitors, not a count for this call; the two-keyboard
        // test passes 1, 3 and then 5.
        return runUntil([&] { return global.size() + local.size() >= seen; });
    }
    /// Ends the device's stream and waits until the monitor let it go.
    [[nodiscard]] bool unplug(int device) {
        ::close(std::exchange(m_writers[device], -1));
        // Closing the write end gives the monitor end-of-file on its read end. The expected count
        // is taken before waiting, and the wait ends when the monitor has dropped the device.
        const int open = monitor.deviceCount() - 1;
        return runUntil([&] { return monitor.deviceCount() == open; });
    }

    EvdevEventMonitor monitor;
    QStringList global;
    QStringList local;

private:
    // Index 0 holds the global subscription and index 1 the local one, both kept for the harness's
    // lifetime.
    Subscription m_subscriptions[2];
    QList<int> m_writers;
};

}  // namespace

class EvdevEventMonitorTest : public QObject {
    Q_OBJECT
private slots:
    // Each row names a keymap, the byte chunks to write one after another, and the strings the
    // global monitor must report, in order.
    void streamsBecomeEvents_data() {
        QTest::addColumn<XkbNames>("keymap");
        QTest::addColumn<QByteArrayList>("writes");
        QTest::addColumn<QStringList>("expected");
        const XkbNames us{QStringLiteral("us"), {}, {}};

        // Modifier keys come out as FlagsChanged events, never as KeyDown or KeyUp; the flags
        // shown are those after the change.
        QTest::newRow("alt held alone") << us << QByteArrayList{tap(KEY_LEFTALT)}
                                        << QStringList{"flags Alt Alt", "flags Alt -"};
        QTest::newRow("alt+tab")
            << us << QByteArrayList{down(KEY_LEFTALT) + tap(KEY_TAB) + up(KEY_LEFTALT)}
            << QStringList{"flags Alt Alt", "down Tab Alt", "up Tab Alt", "flags Alt -"};
        // Shift turns a into "A", while Control leaves c as "c"; the value-2 record between press
        // and release shows as "repeat".
        QTest::newRow("characters: shift applied, control ignored, a repeat")
            << us
            << QByteArrayList{down(KEY_LEFTSHIFT) + tap(KEY_A) + up(KEY_LEFTSHIFT) +
                              down(KEY_LEFTCTRL) + down(KEY_C) + key(KEY_C, 2) + up(KEY_C) +
                              up(KEY_LEFTCTRL)}
            << QStringList{"flags Shift Shift", "down A Shift",          "up A Shift",
                           "flags Shift -",     "flags Control Control", "down c Control",
                           "repeat c Control",  "up c Control",          "flags Control -"};
        // As xkb has it, the second press unlocks at its release.
        QTest::newRow("caps lock locks")
            << us << QByteArrayList{tap(KEY_CAPSLOCK) + tap(KEY_A) + tap(KEY_CAPSLOCK)}
            << QStringList{"flags CapsLock CapsLock", "flags CapsLock CapsLock",
                           "down A CapsLock",         "up A CapsLock",
                           "flags CapsLock CapsLock", "flags CapsLock -"};
        // With caps:ctrl_modifier, the Caps Lock key reports itself as Control in both its name
        // and the flags.
        QTest::newRow("caps lock remapped to control")
            << XkbNames{QStringLiteral("us"), {}, QStringLiteral("caps:ctrl_modifier")}
            << QByteArrayList{tap(KEY_CAPSLOCK)}
            << QStringList{"flags Control Control", "flags Control -"};
        // AltGr+Q types @ on a German keyboard; AltGr is no Alt, so holding it starts nothing.
        QTest::newRow("altgr is not alt")
            << XkbNames{QStringLiteral("de"), {}, {}}
            << QByteArrayList{down(KEY_RIGHTALT) + tap(KEY_Q) + up(KEY_RIGHTALT)}
            << QStringList{"flags 364 -", "down @ -", "up @ -", "flags 364 -"};
        // The partial record must wait for its rest instead of shifting every later record.
        const QByteArray altTab = down(KEY_LEFTALT) + tap(KEY_TAB) + up(KEY_LEFTALT);
        // Two whole records (Alt's press and its SYN_REPORT) plus the first five bytes of Tab's
        // press record, so the first write ends mid-record.
        const int split = 2 * static_cast<int>(sizeof(input_event)) + 5;
        // The expected events match the unsplit alt+tab row exactly.
        QTest::newRow("a record split over two writes")
            << us << QByteArrayList{altTab.left(split), altTab.mid(split)}
            << QStringList{"flags Alt Alt", "down Tab Alt", "up Tab Alt", "flags Alt -"};
        // The kernel lost events: Alt's release may be among them. The rest of the frame is
        // dropped, and a pipe cannot tell which keys are down, so all of them go up.
        QTest::newRow("syn_dropped releases a held modifier")
            << us
            << QByteArrayList{down(KEY_LEFTALT), record(EV_SYN, SYN_DROPPED, 0) +
                                                     record(EV_KEY, KEY_B, 1) +
                                                     record(EV_SYN, SYN_REPORT, 0) + tap(KEY_X)}
            << QStringList{"flags Alt Alt", "flags Alt -", "down x -", "up x -"};
        // No release is written; both releases in the expected list come from unplugging the
        // device.
        QTest::newRow("a device that goes away lets go of its keys")
            << us << QByteArrayList{down(KEY_LEFTALT) + down(KEY_A)}
            << QStringList{"flags Alt Alt", "down a Alt", "up a Alt", "flags Alt -"};
        // BTN_LEFT maps to left, BTN_RIGHT to right and BTN_MIDDLE to other, while BTN_TOUCH
        // yields no event at all. The wheel record with value -1 gives one "scroll".
        QTest::newRow("buttons and the wheel")
            << us
            << QByteArrayList{tap(BTN_LEFT) + tap(BTN_RIGHT) + tap(BTN_MIDDLE) + tap(BTN_TOUCH) +
                              record(EV_REL, REL_WHEEL, -1) + record(EV_SYN, SYN_REPORT, 0)}
            << QStringList{"left down",  "left up",  "right down", "right up",
                           "other down", "other up", "scroll"};
    }

    void streamsBecomeEvents() {
        QFETCH(XkbNames, keymap);
        QFETCH(QByteArrayList, writes);
        QFETCH(QStringList, expected);
        Harness harness(keymap);
        const int keyboard = harness.plugIn();
        // Because seen is cumulative, a threshold of 1 makes only the first write wait; every row
        // here has at most two writes.
        for (qsizetype i = 0; i + 1 < writes.size(); ++i) {
            // The monitor reads all there is before it delivers, so the next write is a
            // read of its own.
            QVERIFY(harness.writeAndSee(keyboard, writes[i], 1));
        }
        // The last chunk is not waited on. The unplug that follows keeps the loop running until
        // the monitor drops the device, which happens after it reads the end of the stream.
        harness.write(keyboard, writes.last());
        QVERIFY(harness.unplug(keyboard));
        QCOMPARE(harness.global, expected);
        // None of our windows is focused, so nothing is delivered to the local monitor.
        QVERIFY(harness.local.isEmpty());
    }

    // The second Shift press adds no flags event because Shift is already held. Releasing the
    // first keyboard's Shift leaves it held by the second, so B still carries Shift, and only the
    // second unplug ends it with "flags Shift -".
    void shiftOnTwoKeyboardsIsReleasedWhenBothAreUp() {
        Harness harness;
        const int first = harness.plugIn();
        const int second = harness.plugIn();
        QVERIFY(harness.writeAndSee(first, down(KEY_LEFTSHIFT), 1));
        QVERIFY(harness.writeAndSee(second, down(KEY_LEFTSHIFT) + tap(KEY_A), 3));
        QVERIFY(harness.writeAndSee(first, up(KEY_LEFTSHIFT) + tap(KEY_B), 5));
        QVERIFY(harness.unplug(second));
        QVERIFY(harness.unplug(first));
        QCOMPARE(harness.global, (QStringList{"flags Shift Shift", "down A Shift", "up A Shift",
                                              "down B Shift", "up B Shift", "flags Shift -"}));
    }

    // The Alt press arrives before the window is active and goes global. Once our window is
    // focused, the release and the click go only to the local monitor. This needs a GUI
    // application, hence QTEST_MAIN.
    void ourFocusedWindowTakesEventsFromTheGlobalMonitors() {
        Harness harness;
        const int keyboard = harness.plugIn();
        QVERIFY(harness.writeAndSee(keyboard, down(KEY_LEFTALT), 1));
        QRasterWindow window;
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Four in all: the earlier global Alt event plus three local ones.
        QVERIFY(harness.writeAndSee(keyboard, up(KEY_LEFTALT) + tap(BTN_LEFT), 4));
        QCOMPARE(harness.global, QStringList{"flags Alt Alt"});
        QCOMPARE(harness.local, (QStringList{"flags Alt -", "left down", "left up"}));
    }
};

// A full QGuiApplication is created, because one test shows and activates a real window.
QTEST_MAIN(EvdevEventMonitorTest)
#include "tst_evdeveventmonitor.moc"
