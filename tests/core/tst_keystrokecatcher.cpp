/*
 * Tests a keystroke catcher that takes key events from a simulated desktop's event tap and gathers
 * the text those keys would have typed, which stop() hands back. Each case builds a fresh Fixture
 * and drives the SimDesktop with presses and releases. It then compares four things: the caught
 * buffer, the key events that still reached the focused application, the focused field's text, and
 * how many times escapePressed fired. Table rows carry their key sequence as a std::function.
 * Separate cases cover a key held from before start(), Escape handling, a refused or blocked tap,
 * and what the log messages may contain.
 */
#include <QTest>
#include <functional>

#include "core/KeystrokeCatcher.h"
#include "platform/sim/SimDesktop.h"

namespace {

using Steps = std::function<void(SimDesktop&)>;

// Two code points that render as one character, so a single backspace must remove both.
const QString thumbsUpMediumSkin = QString::fromUtf8("\U0001F44D\U0001F3FD");
// The character text the up-arrow key delivers here; the catcher must add nothing for it.
const QString upArrow = QString(QChar(0xF700));
// Raw key codes handed to the desktop; the reached log records them as numbers, so keyZ shows up
// as "v6"/"^6" and keyX as "v7".
constexpr int keyA = 0;
constexpr int keyE = 14;
constexpr int keyZ = 6;
constexpr int keyX = 7;
constexpr int upArrowKey = 126;

// The catcher on a simulated desktop whose focused field already holds "hello", with a log
// of the key events that reached the focused application ("v7" down, "^7" up).
struct Fixture {
    SimDesktop desktop;
    // Depends on desktop.tap, so desktop must stay declared first: members are initialized in
    // declaration order.
    KeystrokeCatcher catcher{desktop.tap};
    QStringList reached;
    // Keeps the monitor registration held for as long as the fixture lives.
    Subscription monitor;
    int escapes = 0;

    Fixture() {
        desktop.focusedText = QStringLiteral("hello");
        // Each KeyDown is logged as "v" plus its key code and each KeyUp as "^" plus its code, so
        // a swallowed key leaves no entry.
        monitor = desktop.events.addGlobalMonitor(
            eventMaskBit(InputEventType::KeyDown) | eventMaskBit(InputEventType::KeyUp),
            [this](const InputEvent& e) {
                const bool down = e.type == InputEventType::KeyDown;
                reached << (down ? "v" : "^") + QString::number(e.keyCode);
            });
        // Counts escapePressed emissions; every table row expects zero.
        QObject::connect(&catcher, &KeystrokeCatcher::escapePressed, [this] { ++escapes; });
    }
};

}  // namespace

// Lets Steps be stored as a QTest data column.
Q_DECLARE_METATYPE(Steps)

class KeystrokeCatcherTest : public QObject {
    Q_OBJECT
private slots:
    // In every row the field stays "hello", because a caught key is swallowed instead of being
    // typed.
    void catchesWhatTheKeysWouldHaveTyped_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QStringList>("reached");  // key events the application saw
        QTest::addColumn<QString>("field");        // the focused field afterwards

        // Delete works as backspace on the buffer: "ab", then Delete leaves "a", and "c" makes it
        // "ac".
        QTest::newRow("typing with a backspace") << Steps([](SimDesktop& d) {
            d.typeText("ab");
            d.tapKey(KeyCode::Delete);
            d.typeText("c");
        }) << "ac" << QStringList() << "hello";
        // Delete on an empty buffer is not passed through, so the field and the reached log stay
        // untouched.
        QTest::newRow("backspace on an empty buffer is still swallowed")
            << Steps([](SimDesktop& d) {
                   d.tapKey(KeyCode::Delete);
                   d.typeText("x");
               })
            << "x" << QStringList() << "hello";
        // One Delete removes the whole two-code-point character, leaving only "x".
        QTest::newRow("backspace takes a whole emoji") << Steps([](SimDesktop& d) {
            d.typeText("x");
            d.tapKey(keyA, thumbsUpMediumSkin);
            d.tapKey(KeyCode::Delete);
        }) << "x" << QStringList() << "hello";
        // Both "\r" keys are stored as "\n", while tab is kept as "\t".
        QTest::newRow("return, keypad enter and tab") << Steps([](SimDesktop& d) {
            d.tapKey(KeyCode::Return, "\r");
            d.tapKey(KeyCode::KeypadEnter, "\r");
            d.tapKey(KeyCode::Tab, "\t");
        }) << "\n\n\t" << QStringList() << "hello";
        QTest::newRow("arrow and control characters add nothing") << Steps([](SimDesktop& d) {
            d.tapKey(upArrowKey, upArrow);
            d.tapKey(keyA, "\x7f\x1b");
        }) << "" << QStringList() << "hello";
        // Shift only changes the character delivered, and that character is caught like any other.
        QTest::newRow("shift applies") << Steps([](SimDesktop& d) {
            d.press(ModifierFlag::Shift);
            d.tapKey(keyA, "A");
        }) << "A" << QStringList() << "hello";
        // The key is still caught while Alt is held, and the character that was passed in is what
        // gets buffered.
        QTest::newRow("alt adds the plain character") << Steps([](SimDesktop& d) {
            d.press(ModifierFlag::Alt);
            d.tapKey(keyE, "e");
            d.press(ModifierFlag::Shift);
            d.tapKey(keyE, "E");
        }) << "eE" << QStringList() << "hello";
        // Control, and likewise Super below, turns the key into a shortcut that goes to the
        // application, so the buffer stays empty and both the down and the up are logged.
        QTest::newRow("ctrl shortcut reaches the application") << Steps([](SimDesktop& d) {
            d.press(ModifierFlag::Control);
            d.tapKey(KeyCode::C, "c");
        }) << "" << QStringList{"v8", "^8"} << "hello";
        QTest::newRow("super shortcut reaches the application") << Steps([](SimDesktop& d) {
            d.press(ModifierFlag::Super);
            d.tapKey(keyZ, "z");
        }) << "" << QStringList{"v6", "^6"} << "hello";
        // A key that went down while being caught keeps its release in the catch, even after
        // Control is pressed.
        QTest::newRow("ctrl pressed while a caught key is down") << Steps([](SimDesktop& d) {
            d.keyDown(keyA, "a");
            d.press(ModifierFlag::Control);
            d.keyUp(keyA, "a");
        }) << "a" << QStringList() << "hello";
        // Each repeat (third argument true) adds another character: one down plus two repeats
        // gives "aaa".
        QTest::newRow("repeats of a caught key") << Steps([](SimDesktop& d) {
            d.keyDown(keyA, "a");
            d.keyDown(keyA, "a", true);
            d.keyDown(keyA, "a", true);
            d.keyUp(keyA, "a");
        }) << "aaa" << QStringList() << "hello";
    }
    void catchesWhatTheKeysWouldHaveTyped() {
        QFETCH(Steps, steps);
        QFETCH(QString, buffer);
        QFETCH(QStringList, reached);
        QFETCH(QString, field);
        Fixture f;
        // Installs the tap before start() turns catching on.
        f.catcher.install();
        f.catcher.start();
        steps(f.desktop);
        QCOMPARE(f.catcher.stop(), buffer);
        QCOMPARE(f.reached, reached);
        QCOMPARE(f.desktop.focusedText, field);
        QCOMPARE(f.escapes, 0);
    }

    // X goes down before start(), so it reaches the application ("v7") and types "x" into the
    // field. Its later repeats and its release are caught but add no text, so the buffer holds
    // only "b".
    void aKeyHeldSinceBeforeTheRecordingStaysTheApplications() {
        Fixture f;
        f.catcher.install();
        f.desktop.keyDown(keyX, "x");
        f.catcher.start();
        f.desktop.keyDown(keyX, "x", true);  // the desktop's repeats now come to us
        f.desktop.keyDown(keyX, "x", true);
        f.desktop.typeText("b");
        f.desktop.keyUp(keyX, "x");
        QCOMPARE(f.catcher.stop(), "b");
        // Its release went to the catch, as it does to a grab.
        QCOMPARE(f.reached, QStringList{"v7"});
        QCOMPARE(f.desktop.focusedText, "hellox");
    }

    void escapeCallsOnEscapeOnceAndNeverReachesTheApplication() {
        Fixture f;
        f.catcher.install();
        f.catcher.start();
        f.desktop.typeText("ab");
        // Escape fires the signal once, adds nothing to the buffer and is not passed on; catching
        // continues, since stop() still returns "ab".
        f.desktop.tapKey(KeyCode::Escape, "\x1b");
        QCOMPARE(f.escapes, 1);
        QCOMPARE(f.reached, QStringList());
        QCOMPARE(f.catcher.stop(), "ab");

        // The controller stops catching from inside the callback.
        QString handedOver;
        // This handler runs next to the counting one; stop() called from inside the signal must
        // still return the buffer and leave the catcher inactive.
        QObject::connect(&f.catcher, &KeystrokeCatcher::escapePressed,
                         [&] { handedOver = f.catcher.stop(); });
        f.catcher.start();
        f.desktop.typeText("c");
        // Only the key-down is sent, so the signal must fire on the down alone.
        f.desktop.keyDown(KeyCode::Escape, "\x1b");
        QCOMPARE(handedOver, "c");
        QVERIFY(!f.catcher.isActive());
        QCOMPARE(f.reached, QStringList());
        f.desktop.typeText("d");  // no longer caught
        QCOMPARE(f.desktop.focusedText, "hellod");
    }

    // Two failure modes: the tap cannot be created, or it is created but cannot be enabled.
    void withoutATapTheKeysReachTheApplication_data() {
        QTest::addColumn<bool>("refuseInstall");
        QTest::addColumn<bool>("refuseEnable");
        QTest::newRow("tap refused") << true << false;
        QTest::newRow("keyboard held by another client") << false << true;
    }
    void withoutATapTheKeysReachTheApplication() {
        QFETCH(bool, refuseInstall);
        QFETCH(bool, refuseEnable);
        Fixture f;
        f.desktop.tap.refuseInstall = refuseInstall;
        f.desktop.tap.refuseEnable = refuseEnable;
        // Expects the warning that matches whichever step was refused.
        QTest::ignoreMessage(QtWarningMsg, refuseInstall ? "could not create keystroke tap"
                                                         : "could not enable keystroke tap");
        // No install() call here: start() installs the tap itself, and when that fails the keys
        // fall through to the field.
        f.catcher.start();
        // The tap counts as installed when only enabling it was refused.
        QCOMPARE(f.catcher.isInstalled(), !refuseInstall);
        f.desktop.typeText("ab");
        QCOMPARE(f.catcher.stop(), "");
        QCOMPARE(f.desktop.focusedText, "helloab");

        // Once the desktop allows it, the next start installs and catches.
        f.desktop.tap.refuseInstall = false;
        f.desktop.tap.refuseEnable = false;
        // Each start() tries the install and enable steps again.
        f.catcher.start();
        f.desktop.typeText("cd");
        QCOMPARE(f.catcher.stop(), "cd");
        // The field still reads "helloab", so "cd" was caught rather than typed.
        QCOMPARE(f.desktop.focusedText, "helloab");
    }

    void stopHandsOverOnceAndLetsKeysThrough() {
        Fixture f;
        // start() alone is enough to install and begin catching.
        f.catcher.start();
        f.desktop.keyDown(keyA, "a");
        QCOMPARE(f.catcher.stop(), "a");
        // stop() disables the tap, so the later release and "z" go to the field, while the "a"
        // caught earlier never does.
        QVERIFY(!f.desktop.tap.isEnabled());
        f.desktop.keyUp(keyA, "a");
        f.desktop.typeText("z");
        QCOMPARE(f.desktop.focusedText, "helloz");
        f.catcher.start();
        // Nothing carries over from the earlier round: an empty session returns "".
        QCOMPARE(f.catcher.stop(), "");
    }

    void diagnosticsNeverCarryTheTypedText() {
        // Static, because the handler must be a non-capturing lambda to convert to the function
        // pointer that qInstallMessageHandler takes.
        static QStringList messages;
        messages.clear();
        const auto previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                      const QString& message) { messages << message; });
        {
            Fixture f;
            f.catcher.start();
            f.desktop.typeText("s3cr3t");
            f.desktop.tapKey(KeyCode::Escape);
            f.catcher.stop();
        }
        // Puts the earlier handler back before checking, so QVERIFY output is not swallowed into
        // the list.
        qInstallMessageHandler(previous);
        // Proves the handler did capture the catcher's messages, so the scan below is not vacuous.
        QVERIFY(messages.contains("keystroke tap ready"));
        for (const QString& message : messages) {
            // Also rejects the fragment "s3", so a partial leak of the typed text fails too.
            QVERIFY2(!message.contains("s3cr3t") && !message.contains("s3"), qPrintable(message));
        }
    }
};

QTEST_GUILESS_MAIN(KeystrokeCatcherTest)
#include "tst_keystrokecatcher.moc"
