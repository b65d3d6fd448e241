/*
 * Drives the blocked-dictation watcher through a simulated desktop and checks which held-key
 * gestures turn into a usage event. Fixture builds a SimDesktop, stored defaults, settings, a
 * signed-in fake session and an event recorder, then starts the watcher. At that point
 * Accessibility is untrusted and the program's own window is frontmost. play() turns a
 * space-separated script into simulated key, mouse and clock steps. Each test then counts or
 * compares the lines that RecordedEvents collected.
 */
#include <QTest>

#include "FakeAuthSession.h"
#include "platform/sim/SimDesktop.h"
#include "service/BlockedDictationWatcher.h"
#include "service/Settings.h"
#include "service/UsageEventsPort.h"
#include "service/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps what was recorded as "name reason microphone @ms".
struct RecordedEvents : UsageEventsPort {
    // The lifecycle hooks do nothing here, because the tests look only at what record() collects.
    void launched() override {}
    void start() override {}
    void checkPermissions() override {}
    void record(AppEventName name, const AppEventProperties& properties,
                const QDateTime& at) override {
        // Both properties are read with std::get<QString>, which throws std::bad_variant_access if
        // either holds another alternative, so the watcher must send them as text.
        lines << QStringLiteral("%1 %2 %3 @%4")
                     .arg(wireName(name), std::get<QString>(properties.value("reason"_L1)),
                          std::get<QString>(properties.value("microphone"_L1)))
                     .arg(at.toMSecsSinceEpoch());
        // The line is appended before this check, so an event with an extra property is still
        // listed but fails the running test.
        QCOMPARE(properties.size(), 2);
    }
    // Holds one entry per recorded event, in call order; tests compare either its size or its
    // exact text.
    QStringList lines;
};

// The watcher in this program's own window, with a user signed in and Accessibility missing.
struct Fixture {
    SimDesktop desktop;
    UserDefaults defaults{desktop.paths.configHome() + "/Voxlin"};
    Settings settings{defaults};
    FakeAuthSession auth{FakeAuthSession::user(QStringLiteral("ada"))};
    RecordedEvents events;
    // Declared last on purpose: members are built in declaration order, so every object the
    // watcher holds a reference to already exists when it is constructed.
    BlockedDictationWatcher watcher{desktop.clock,         desktop.events, settings, auth,
                                    desktop.accessibility, desktop.audio,  events};

    Fixture() {
        // Accessibility is made untrusted and the program's own window is activated before
        // start(), so every test begins from a blocked attempt in a watched window.
        desktop.accessibility.trusted = false;
        desktop.workspace.activate(desktop.workspace.self);
        watcher.start();
    }

    /// Plays a script of steps: "+alt" / "-alt" (likewise shift, ctrl, super, caps), "click",
    /// "right", "middle", or a number of seconds to wait.
    void play(const QString& script) {
        // A name missing from this table gives keys.value() its default of 0, so a misspelt step
        // presses no flag at all.
        static const QHash<QString, std::uint64_t> keys = {
            {"alt", ModifierFlag::Alt},       {"shift", ModifierFlag::Shift},
            {"ctrl", ModifierFlag::Control},  {"super", ModifierFlag::Super},
            {"caps", ModifierFlag::CapsLock}, {"numpad", ModifierFlag::NumericPad},
        };
        // SkipEmptyParts lets scripts contain double spaces without producing empty steps.
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            if (step == "click"_L1) {
                desktop.mouseDown(InputEventType::LeftMouseDown);
            } else if (step == "right"_L1) {
                desktop.mouseDown(InputEventType::RightMouseDown);
            } else if (step == "middle"_L1) {
                desktop.mouseDown(InputEventType::OtherMouseDown);
            } else if (step.startsWith('+')) {
                desktop.press(keys.value(step.mid(1)));
            } else if (step.startsWith('-')) {
                desktop.release(keys.value(step.mid(1)));
            } else {
                // For example, "0.3" advances the clock by 0.3 s; text that is not a number
                // converts to 0 and advances nothing.
                desktop.advance(step.toDouble());
            }
        }
    }
};

}  // namespace

// Registering the enum lets QTest store it in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(AudioInput::Authorization)

class BlockedDictationWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void holds_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("recorded");
        // The default hold delay is 0.3 s, so 0.29 s falls 0.01 s short and records nothing.
        QTest::newRow("Alt alone for the delay") << "+alt 0.3" << 1;
        QTest::newRow("Alt released early") << "+alt 0.29 -alt 1" << 0;
        QTest::newRow("click during the hold") << "+alt 0.1 click 1" << 0;
        QTest::newRow("right click during the hold") << "+alt 0.1 right 1" << 0;
        QTest::newRow("middle click during the hold") << "+alt 0.1 middle 1" << 0;
        // Super or Ctrl spoils the hold, and the next row shows that releasing Super afterwards
        // does not restore it.
        QTest::newRow("Alt with Super") << "+super +alt 1" << 0;
        QTest::newRow("Super let go while Alt stays") << "+super +alt -super 1" << 0;
        QTest::newRow("Alt with Ctrl") << "+alt +ctrl 1" << 0;
        // Shift, Caps Lock and the numeric-pad flag are tolerated, whether they are pressed before
        // Alt or during the hold.
        QTest::newRow("Shift then Alt") << "+shift +alt 0.3" << 1;
        QTest::newRow("Shift added while holding") << "+alt 0.1 +shift 0.1 -shift 0.1" << 1;
        QTest::newRow("Caps Lock and the numeric pad on") << "+caps +numpad +alt 0.3" << 1;
        // A hold fires at most once, however long Alt stays down.
        QTest::newRow("held long records once") << "+alt 10" << 1;
        QTest::newRow("pressed again after release") << "+alt 0.1 -alt +alt 0.3" << 1;
        // Each separate hold that reaches the delay fires again: 0.3 s twice gives 2.
        QTest::newRow("two full holds") << "+alt 0.3 -alt +alt 0.3" << 2;
    }

    void holds() {
        QFETCH(QString, script);
        QFETCH(int, recorded);
        Fixture f;
        f.play(script);
        QCOMPARE(f.events.lines.size(), recorded);
    }

    void recordsTheReasonAndTheMicrophoneWhenTheDelayEnds_data() {
        QTest::addColumn<AudioInput::Authorization>("microphone");
        QTest::addColumn<QString>("status");
        QTest::newRow("granted") << AudioInput::Authorization::Authorized << "granted";
        QTest::newRow("never asked") << AudioInput::Authorization::NotDetermined << "not_asked";
        QTest::newRow("denied") << AudioInput::Authorization::Denied << "denied";
        QTest::newRow("restricted") << AudioInput::Authorization::Restricted << "denied";
    }

    void recordsTheReasonAndTheMicrophoneWhenTheDelayEnds() {
        QFETCH(AudioInput::Authorization, microphone);
        QFETCH(QString, status);
        Fixture f;
        // The delay is changed after start() but before the press, and the 1.0 s value takes
        // effect, so it is read no earlier than the press.
        f.defaults.setValue(SettingsKey::holdDelay, 1.0);
        f.desktop.audio.authorizationState = microphone;
        f.play("+alt 0.99");
        QVERIFY(f.events.lines.isEmpty());
        // 0.99 + 0.01 lands exactly on the 1.0 s delay, which is enough to fire.
        f.play("0.01");
        // The expected timestamp is the simulated wall time now, because no time passes after the
        // event fires.
        QCOMPARE(f.events.lines,
                 QStringList{QStringLiteral("dictation blocked no_accessibility %1 @%2")
                                 .arg(status)
                                 .arg(f.desktop.clock.wallTime().toMSecsSinceEpoch())});
    }

    void recordsNothingWhenTheAttemptWasNotBlocked() {
        Fixture f;
        // With nobody signed in, a full hold past the delay records nothing.
        f.auth.setUser(std::nullopt);
        f.play("+alt 0.3 -alt");
        f.auth.setUser(FakeAuthSession::user(QStringLiteral("ada")));
        f.play("+alt 0.1");
        f.desktop.accessibility.trusted = true;  // granted while the key is held
        // Trust is looked at when the delay ends rather than at the press, so granting it mid-hold
        // suppresses the event.
        f.play("0.2 -alt");
        f.desktop.accessibility.trusted = false;
        // Other applications' windows are not watched.
        f.desktop.workspace.activate({"org.example.Editor", 2000, "Editor"});
        f.play("+alt 1 -alt");
        QVERIFY(f.events.lines.isEmpty());
    }

    void stopRemovesTheMonitorAndTheRunningHold() {
        Fixture f;
        // A second start() still leaves exactly one monitor installed.
        f.watcher.start();
        QCOMPARE(f.desktop.events.monitorCount(), 1);
        f.play("+alt 0.1");
        f.watcher.stop();
        QVERIFY(!f.watcher.isRunning());
        QCOMPARE(f.desktop.events.monitorCount(), 0);
        // After stop() the pending hold never fires, and a fresh 1 s hold is ignored as well.
        f.play("1 -alt +alt 1");
        QVERIFY(f.events.lines.isEmpty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(BlockedDictationWatcherTest)
#include "tst_blockeddictationwatcher.moc"
