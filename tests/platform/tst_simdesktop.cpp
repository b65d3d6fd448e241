/*
 * Checks that SimDesktop delivers input the way a real desktop does. An enabled tap takes every
 * key, monitors are chosen by which window is focused, and the paste and copy chords move text
 * through the pasteboard. Each test builds a fresh desktop and records what callbacks see in a
 * list.
 */
#include <QTest>

#include "platform/sim/SimDesktop.h"

// The simulated desktop must deliver input the way a real one does, or the core's tests
// prove nothing.
class SimDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void anEnabledTapTakesEveryKeyAsAGrabDoes() {
        SimDesktop desktop;
        QStringList seen;
        auto global = desktop.events.addGlobalMonitor(
            eventMaskBit(InputEventType::KeyDown),
            [&](const InputEvent& e) { seen << "monitor " + e.characters; });
        desktop.tap.install([&](const InputEvent& e) {
            if (e.type == InputEventType::KeyDown) {
                seen << "tap " + e.characters;
            }
            // The tap answers true only for "a", yet "b" reaches neither the monitor nor the field
            // either.
            return e.characters == "a";
        });
        desktop.tap.setEnabled(true);
        desktop.typeText("ab");
        // Whatever the tap answers, nothing goes further while it is enabled.
        QCOMPARE(seen, (QStringList{"tap a", "tap b"}));
        QCOMPARE(desktop.focusedText, QString());
        desktop.tap.setEnabled(false);
        desktop.typeText("c");
        // Once disabled, the tap is no longer called, and "c" reaches both the global monitor and
        // the focused field.
        QCOMPARE(seen, (QStringList{"tap a", "tap b", "monitor c"}));
        QCOMPARE(desktop.focusedText, QString("c"));
    }

    void ownWindowsGetLocalEventsOthersGlobal() {
        SimDesktop desktop;
        QStringList seen;
        const EventMask mask = eventMaskBit(InputEventType::FlagsChanged);
        auto global =
            desktop.events.addGlobalMonitor(mask, [&](const InputEvent&) { seen << "global"; });
        auto local =
            desktop.events.addLocalMonitor(mask, [&](const InputEvent&) { seen << "local"; });
        desktop.press(ModifierFlag::Alt);
        // Focusing our own window makes the next event go to local monitors instead of global
        // ones.
        desktop.workspace.activate(desktop.workspace.self);
        desktop.release(ModifierFlag::Alt);
        // Resetting the subscription removes the local monitor.
        local.reset();
        desktop.press(ModifierFlag::Alt);
        // The press made after the reset, with our window still focused, reaches no monitor: it
        // does not fall back to the global one.
        QCOMPARE(seen, (QStringList{"global", "local"}));
    }

    void pasteChordIsMarkedAndLandsInTheFocusedField() {
        SimDesktop desktop;
        QList<std::uint32_t> markers;
        auto global = desktop.events.addGlobalMonitor(
            eventMaskBit(InputEventType::KeyDown),
            [&](const InputEvent& e) { markers << e.sourceUserData; });
        desktop.pasteboard.setString("hello");
        QVERIFY(desktop.keys.postChord(KeySynthesizer::Chord::Paste));
        // The synthesised paste produced exactly one KeyDown, and it is marked with
        // KeyEventMarker::value in sourceUserData.
        QCOMPARE(markers, QList<std::uint32_t>{KeyEventMarker::value});
        QCOMPARE(desktop.focusedText, QString("hello"));
        desktop.selectedText = "copied";
        desktop.keys.postChord(KeySynthesizer::Chord::Copy);
        // The copy chord puts the selected text on the pasteboard.
        QCOMPARE(desktop.pasteboard.string(), std::optional<QString>("copied"));
    }
};

QTEST_GUILESS_MAIN(SimDesktopTest)
#include "tst_simdesktop.moc"
