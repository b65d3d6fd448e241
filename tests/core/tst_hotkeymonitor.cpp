/*
 * Tests the hold-to-act hotkey logic by playing short scripts of key, mouse and timing steps on a
 * simulated desktop and comparing the callbacks that come out. Holding Alt past the hold delay
 * starts dictation and releasing it stops it; holding Control does the same for polishing; Shift
 * chooses prompt mode; other input during the delay abandons the hold. Each Desk has its own
 * settings store, so settings and per-app or per-site exceptions never leak between tests, and all
 * callbacks write into one log so their order can be compared.
 */
#include <QJsonValue>
#include <QTest>

#include "core/HotkeyMonitor.h"
#include "platform/sim/SimDesktop.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

namespace {

// A second application to bring to the front, away from the one the desktop starts with.
const RunningApplication browser{QStringLiteral("org.mozilla.firefox"), 3000,
                                 QStringLiteral("Firefox")};

// The monitor on a simulated desktop, its callbacks written into one log.
struct Desk {
    SimDesktop desktop;
    UserDefaults defaults{desktop.paths.configHome()};
    Settings settings{defaults};
    // Built in order: defaults on the desktop's config folder, settings on defaults, the monitor
    // on all of them, so the member order must be kept.
    HotkeyMonitor monitor{desktop.clock, desktop.events, desktop.workspace, settings};
    QStringList log;
    // What onPolishStart returns; false makes the monitor treat the polish as refused.
    bool polishAnswer = true;
    // What frontmostSiteHost reports; empty means no page is in front.
    std::optional<QString> siteHost;
    // Counts host lookups, to show when the site exception is checked.
    int hostLookups = 0;

    Desk() {
        // Every callback is connected before start, so no event is missed.
        QObject::connect(&monitor, &HotkeyMonitor::dictationHoldLasted, [this] { log << "start"; });
        QObject::connect(&monitor, &HotkeyMonitor::dictationHoldEnded,
                         [this](bool prompt) { log << (prompt ? "stop prompt" : "stop"); });
        QObject::connect(&monitor, &HotkeyMonitor::cancelPressed, [this] { log << "cancel"; });
        QObject::connect(&monitor, &HotkeyMonitor::promptModeChanged,
                         [this](bool on) { log << (on ? "prompt on" : "prompt off"); });
        // onPolishStart is a plain function, not a signal: its return value tells the monitor
        // whether the polish began.
        monitor.onPolishStart = [this](bool prompt) {
            log << (prompt ? "polish prompt" : "polish");
            return polishAnswer;
        };
        QObject::connect(&monitor, &HotkeyMonitor::polishHoldEnded,
                         [this] { log << "polish end"; });
        monitor.frontmostSiteHost = [this](const RunningApplication&) {
            ++hostLookups;
            return siteHost;
        };
        monitor.start();
    }

    // Plays the user's actions: "+alt"/"-alt" press and release a modifier (alt, ctrl,
    // shift, cmd, caps, fn), a number waits that many seconds, "|" marks the log to show when
    // a callback came, and the words below are single events. False on an unknown step.
    bool play(const QString& script) {
        static const QHash<QString, std::uint64_t> modifiers{
            {"alt", ModifierFlag::Alt},       {"ctrl", ModifierFlag::Control},
            {"shift", ModifierFlag::Shift},   {"cmd", ModifierFlag::Super},
            {"caps", ModifierFlag::CapsLock}, {"fn", ModifierFlag::Function},
        };
        // Empty parts are skipped, so doubled spaces are harmless.
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool isNumber = false;
            // A step that parses as a number is a wait: "0.35" advances 0.35 s; otherwise the
            // first character picks press or release and the rest names the modifier, as in
            // "+alt".
            const double seconds = step.toDouble(&isNumber);
            const QString name = step.mid(1);
            if (isNumber) {
                desktop.advance(seconds);
            } else if (step.startsWith('+') && modifiers.contains(name)) {
                desktop.press(modifiers[name]);
            } else if (step.startsWith('-') && modifiers.contains(name)) {
                desktop.release(modifiers[name]);
            } else if (step == "|") {
                log << "|";
            } else if (step == "key") {
                // A plain key: code 0 with the text a.
                desktop.tapKey(0, "a");
            } else if (step == "esc") {
                desktop.tapKey(KeyCode::Escape);
            } else if (step == "click") {
                desktop.mouseDown(InputEventType::LeftMouseDown);
            } else if (step == "rclick") {
                desktop.mouseDown(InputEventType::RightMouseDown);
            } else if (step == "oclick") {
                desktop.mouseDown(InputEventType::OtherMouseDown);
            } else if (step == "scroll") {
                // scroll has no momentum phase and counts as the user's input; fling carries a
                // changed momentum phase and does not abandon a hold.
                desktop.scroll(MomentumPhase::None);
            } else if (step == "fling") {
                desktop.scroll(MomentumPhase::Changed);
            } else if (step == "paste") {
                // paste and copy are chords posted by the app's own key synthesizer, which do not
                // abandon a hold.
                desktop.keys.postChord(KeySynthesizer::Chord::Paste);
            } else if (step == "copy") {
                desktop.keys.postChord(KeySynthesizer::Chord::Copy);
            } else {
                // An unknown step fails the test instead of being skipped.
                qWarning() << "unknown step" << step;
                return false;
            }
        }
        return true;
    }
};

}  // namespace

class HotkeyMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void dictation_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        const QStringList recorded{"start", "stop"};

        // Timings sit either side of the 0.3 s default delay: 0.25 s is too short, 0.35 s starts.
        QTest::newRow("released before the delay") << "+alt 0.25 -alt 1" << QStringList();
        QTest::newRow("held past the delay") << "+alt 0.35 -alt 1" << recorded;
        // A key abandons the first hold; the next Alt press arms again.
        QTest::newRow("a new hold after an abandoned one")
            << "+alt 0.1 key -alt +alt 0.35 -alt" << recorded;
        QTest::newRow("key in the delay abandons") << "+alt 0.1 key 1 -alt" << QStringList();
        QTest::newRow("keys while recording") << "+alt 0.35 key key -alt" << recorded;
        // Esc while recording cancels, and the release then sends no stop.
        QTest::newRow("esc cancels, release adds nothing")
            << "+alt 0.35 esc 1 -alt" << QStringList{"start", "cancel"};
        QTest::newRow("esc in the delay abandons") << "+alt 0.1 esc 1 -alt" << QStringList();
        QTest::newRow("left click in the delay") << "+alt 0.1 click 1 -alt" << QStringList();
        QTest::newRow("right click in the delay") << "+alt 0.1 rclick 1 -alt" << QStringList();
        QTest::newRow("other click in the delay") << "+alt 0.1 oclick 1 -alt" << QStringList();
        QTest::newRow("clicks while recording") << "+alt 0.35 click rclick -alt" << recorded;
        QTest::newRow("user scroll in the delay") << "+alt 0.1 scroll 1 -alt" << QStringList();
        // Momentum scroll and the app's own paste do not abandon: 0.1 + 0.3 s passes the delay.
        QTest::newRow("momentum scroll in the delay") << "+alt 0.1 fling 0.3 -alt" << recorded;
        QTest::newRow("our own paste in the delay") << "+alt 0.1 paste 0.3 -alt" << recorded;
        // Alt pressed while Cmd is down never arms.
        QTest::newRow("cmd+alt never arms") << "+cmd +alt 1 -alt -cmd 1" << QStringList();
        // An extra modifier in the delay abandons the hold, and releasing it does not re-arm while
        // Alt stays down.
        QTest::newRow("extra modifier in the delay, no re-arming")
            << "+alt 0.1 +cmd -cmd 1 -alt" << QStringList();
        QTest::newRow("extra modifier while recording") << "+alt 0.35 +cmd 1 -cmd -alt" << recorded;
        // Caps Lock being on does not count as an extra modifier; nor does Fn in the row after.
        QTest::newRow("caps lock on") << "+caps +alt 0.35 -alt" << recorded;
        QTest::newRow("fn in the delay") << "+alt 0.1 +fn -fn 0.3 -alt" << recorded;
    }
    void dictation() {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        Desk desk;
        QVERIFY(desk.play(script));
        QCOMPARE(desk.log, expected);
    }

    void promptMode_data() {
        QTest::addColumn<bool>("shiftToggles");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");

        // Without toggling, prompt mode follows Shift with a grace period: Shift released 0.05 s
        // before Alt still makes a prompt stop, 0.2 s before does not.
        QTest::newRow("shift pressed 0.05 s before release")
            << false << "+alt 0.35 +shift 0.05 -alt"
            << QStringList{"start", "prompt on", "stop prompt"};
        QTest::newRow("shift released 0.05 s before alt: grace")
            << false << "+alt 0.35 +shift 0.5 -shift 0.05 -alt"
            << QStringList{"start", "prompt on", "prompt off", "stop prompt"};
        QTest::newRow("shift released 0.2 s before alt")
            << false << "+alt 0.35 +shift 0.5 -shift 0.2 -alt"
            << QStringList{"start", "prompt on", "prompt off", "stop"};
        // Shift already down at the start: the stop is a prompt, but no change is reported.
        QTest::newRow("shift before alt")
            << false << "+shift +alt 0.35 -alt -shift" << QStringList{"start", "stop prompt"};
        // Shift in the delay is not reported as a change but still makes the stop a prompt.
        QTest::newRow("shift in the delay is not reported")
            << false << "+alt 0.1 +shift 0.3 -alt" << QStringList{"start", "stop prompt"};
        // After Esc, Shift changes are not reported.
        QTest::newRow("shift after esc is not reported")
            << false << "+alt 0.35 esc +shift -shift -alt" << QStringList{"start", "cancel"};
        QTest::newRow("shift with nothing held") << false << "+shift 1 -shift 1" << QStringList();

        // With toggling, each Shift press flips the mode and releases change nothing.
        QTest::newRow("toggle: shift before alt")
            << true << "+shift +alt 0.35 -alt" << QStringList{"start", "stop prompt"};
        QTest::newRow("toggle: each press flips")
            << true << "+alt 0.35 +shift -shift +shift 1 -shift -alt"
            << QStringList{"start", "prompt on", "prompt off", "stop"};
        QTest::newRow("toggle: releasing shift changes nothing")
            << true << "+alt 0.35 +shift 0.5 -shift 0.5 -alt"
            << QStringList{"start", "prompt on", "stop prompt"};
        // Caps Lock while Shift is down neither flips the mode nor abandons the recording.
        QTest::newRow("toggle: caps lock while shift is down")
            << true << "+alt 0.35 +shift +caps -caps -shift -alt"
            << QStringList{"start", "prompt on", "stop prompt"};
    }
    void promptMode() {
        QFETCH(bool, shiftToggles);
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        Desk desk;
        // The setting is changed after the monitor has started and still takes effect.
        desk.defaults.setValue(SettingsKey::shiftTogglesPromptMode, shiftToggles);
        QVERIFY(desk.play(script));
        QCOMPARE(desk.log, expected);
    }

    void promptModeFollowsShiftOnlyWhileHeld() {
        Desk desk;
        // promptMode() follows Shift while Alt is down even after the hold is abandoned, but with
        // Alt up Shift does not turn it on; none of it is logged.
        QVERIFY(desk.play("+alt key +shift"));  // held, abandoned
        QVERIFY(desk.monitor.promptMode());
        QVERIFY(desk.play("-shift"));
        QVERIFY(!desk.monitor.promptMode());
        QVERIFY(desk.play("-alt +shift"));
        QVERIFY(!desk.monitor.promptMode());
        QVERIFY(desk.log.isEmpty());
    }

    void polish_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        const QStringList polished{"polish", "polish end"};
        // endedEarly has the end before the mark, so the event ended the polish at once; goesOn
        // has it after, so only the Control release ended it.
        const QStringList endedEarly{"polish", "polish end", "|"};
        const QStringList goesOn{"polish", "|", "polish end"};

        QTest::newRow("released before the delay") << true << "+ctrl 0.25 -ctrl 1" << QStringList();
        QTest::newRow("held past the delay") << true << "+ctrl 0.35 -ctrl" << polished;
        // Shift held before Control starts the polish in prompt mode.
        QTest::newRow("shift chooses prompt mode")
            << true << "+shift +ctrl 0.35 -ctrl" << QStringList{"polish prompt", "polish end"};
        // Shift during a polish is reported as a prompt-mode change.
        QTest::newRow("shift while polishing") << true << "+ctrl 0.35 +shift -ctrl"
                                               << QStringList{"polish", "prompt on", "polish end"};
        // When onPolishStart answers false the hold stays silent: no prompt change, no end, not
        // even on a key or the release.
        QTest::newRow("refused: held quietly")
            << false << "+ctrl 0.35 +shift key -ctrl" << QStringList{"polish"};
        QTest::newRow("key ends it") << true << "+ctrl 0.35 key | -ctrl" << endedEarly;
        // Esc ends the polish but sends no cancel.
        QTest::newRow("esc ends it, cancels nothing")
            << true << "+ctrl 0.35 esc | -ctrl" << endedEarly;
        QTest::newRow("left click ends it") << true << "+ctrl 0.35 click | -ctrl" << endedEarly;
        QTest::newRow("right click ends it") << true << "+ctrl 0.35 rclick | -ctrl" << endedEarly;
        QTest::newRow("extra modifier ends it")
            << true << "+ctrl 0.35 +alt | -alt -ctrl" << endedEarly;
        // Unlike a dictation delay, a user scroll leaves a running polish going.
        QTest::newRow("user scroll does not end it")
            << true << "+ctrl 0.35 scroll | -ctrl" << goesOn;
        QTest::newRow("our own copy does not end it")
            << true << "+ctrl 0.35 copy | -ctrl" << goesOn;
    }
    void polish() {
        QFETCH(bool, answer);
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        Desk desk;
        desk.polishAnswer = answer;
        QVERIFY(desk.play(script));
        QCOMPARE(desk.log, expected);
    }

    void polishSelectionOffIgnoresControl() {
        Desk desk;
        desk.defaults.setValue(SettingsKey::polishSelectionEnabled, false);
        // With polishing off, Control holds, Shift and keys produce nothing at all.
        QVERIFY(desk.play("+ctrl 1 +shift -shift key -ctrl 1"));
        QVERIFY(desk.log.isEmpty());
    }

    void holdDelayComesFromSettings_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<double>("delay");
        // Nothing stored falls back to 0.3 s.
        QTest::newRow("nothing stored") << QJsonValue() << 0.3;
        QTest::newRow("one second") << QJsonValue(1.0) << 1.0;
        QTest::newRow("a tenth") << QJsonValue(0.1) << 0.1;
    }
    void holdDelayComesFromSettings() {
        QFETCH(QJsonValue, stored);
        QFETCH(double, delay);
        Desk desk;
        desk.defaults.setValue(SettingsKey::holdDelay, stored);
        QVERIFY(desk.play("+alt"));
        // Checks 0.02 s either side of the delay: nothing just before, the start just after.
        desk.desktop.advance(delay - 0.02);
        QVERIFY(desk.log.isEmpty());
        desk.desktop.advance(0.04);
        QCOMPARE(desk.log, QStringList{"start"});
    }

    void appExceptionSwallowsHold_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("elsewhere");
        // What each hold should produce in an app without an exception.
        QTest::newRow("alt") << "alt" << QStringList{"start", "stop"};
        QTest::newRow("ctrl") << "ctrl" << QStringList{"polish", "polish end"};
    }
    void appExceptionSwallowsHold() {
        QFETCH(QString, key);
        QFETCH(QStringList, elsewhere);
        Desk desk;
        // The exception names the app in front when the desk starts, so its hold is swallowed.
        desk.settings.setDisabledApp(true, "org.example.Editor");
        // Nothing of the hold gets through: not the start, not Shift, not Esc.
        QVERIFY(desk.play(QStringLiteral("+%1 1 +shift esc -shift -%1 1").arg(key)));
        QVERIFY(desk.log.isEmpty());

        // The release ended the swallowed hold: a hold in another application works.
        desk.desktop.workspace.activate(browser);
        QVERIFY(desk.play(QStringLiteral("+%1 0.35 -%1").arg(key)));
        QCOMPARE(desk.log, elsewhere);
    }

    void siteExceptionCheckedWhenDelayFires_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("host");  // empty: no page in front
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QStringList>("expected");
        const QStringList recorded{"start", "stop"};

        // Sites are checked only when some site is listed, and a listed domain also covers its
        // subdomains.
        QTest::newRow("no site listed: browser not asked") << "alt"
                                                           << ""
                                                           << "example.com" << 0 << recorded;
        QTest::newRow("listed domain covers the host") << "alt"
                                                       << "example.com"
                                                       << "docs.example.com" << 1 << QStringList();
        QTest::newRow("host not covered") << "alt"
                                          << "example.com"
                                          << "example.org" << 1 << recorded;
        QTest::newRow("no page in front") << "alt"
                                          << "example.com"
                                          << "" << 1 << recorded;
        QTest::newRow("polish on a listed site") << "ctrl"
                                                 << "example.com"
                                                 << "example.com" << 1 << QStringList();
    }
    void siteExceptionCheckedWhenDelayFires() {
        QFETCH(QString, key);
        QFETCH(QString, listed);
        QFETCH(QString, host);
        QFETCH(int, lookups);
        QFETCH(QStringList, expected);
        Desk desk;
        if (!listed.isEmpty()) {
            desk.settings.setDisabledSite(true, listed);
        }
        desk.siteHost = host.isEmpty() ? std::nullopt : std::optional<QString>(host);
        desk.desktop.workspace.activate(browser);

        // 0.2 s is inside the delay, so no lookup yet; 0.15 s more passes it at 0.35 s and the
        // lookup happens then.
        QVERIFY(desk.play(QStringLiteral("+%1 0.2").arg(key)));
        QCOMPARE(desk.hostLookups, 0);
        QVERIFY(desk.play(QStringLiteral("0.15 -%1").arg(key)));
        QCOMPARE(desk.hostLookups, lookups);
        QCOMPARE(desk.log, expected);
    }

    void ownWindowsBehaveLikeOthers() {
        Desk desk;
        desk.desktop.workspace.activate(desk.desktop.workspace.self);
        // The app's own window gets no special treatment: prompt mode, Esc and a fresh hold all
        // work as elsewhere.
        QVERIFY(desk.play("+alt 0.35 +shift esc -shift -alt +alt 0.35 -alt"));
        QCOMPARE(desk.log, (QStringList{"start", "prompt on", "cancel", "start", "stop"}));
    }

    void stopRemovesMonitorsAndCancelsDelay() {
        Desk desk;
        QVERIFY(desk.play("+alt 0.1"));
        // Stopping mid-delay removes both monitors and the pending delay timer.
        desk.monitor.stop();
        QCOMPARE(desk.desktop.events.monitorCount(), 0);
        QCOMPARE(desk.desktop.clock.scheduledTimers(), 0);
        // The 1 s wait would have fired the cancelled delay; later holds and Esc make no
        // callbacks.
        QVERIFY(desk.play("1 -alt +alt 1 esc -alt"));
        QVERIFY(desk.log.isEmpty());
    }

    void startAgainReplacesMonitors() {
        Desk desk;
        // A second start replaces the two monitors rather than adding two more, so each event is
        // handled once.
        desk.monitor.start();
        QCOMPARE(desk.desktop.events.monitorCount(), 2);
        QVERIFY(desk.play("+alt 0.35 +shift -alt"));
        QCOMPARE(desk.log, (QStringList{"start", "prompt on", "stop prompt"}));
    }
};

QTEST_GUILESS_MAIN(HotkeyMonitorTest)
#include "tst_hotkeymonitor.moc"
