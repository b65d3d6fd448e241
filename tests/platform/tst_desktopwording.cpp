/*
 * Checks that DesktopWording::adapt turns macOS wording into wording for a Linux desktop. It
 * renames the settings app and the system, turns key glyphs and key names into Alt and Ctrl, and
 * writes ⌘ chords as Ctrl+ chords. Each row pairs an input sentence with its exact expected
 * output.
 */
#include <QTest>

#include "platform/DesktopWording.h"

class DesktopWordingTest : public QObject {
    Q_OBJECT
private slots:
    void adapt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("settings app") << "Allow microphone access in System Settings"
                                      << "Allow microphone access in Settings";
        QTest::newRow("glyph key") << "Hold ⌥ Option to dictate"
                                   << "Hold Alt to dictate";
        // Plain key names are rewritten as well as glyphs, so "Option" becomes "Alt" and "Control"
        // becomes "Ctrl".
        QTest::newRow("bare keys") << "Hold Option, or Control over a selection"
                                   << "Hold Alt, or Ctrl over a selection";
        QTest::newRow("chord") << "Press ⌘V to paste"
                               << "Press Ctrl+V to paste";
        QTest::newRow("undo chord") << "⌘Z brings it back"
                                    << "Ctrl+Z brings it back";
        QTest::newRow("system name") << "macOS asks once"
                                     << "your desktop asks once";
        // "Option" and "Control" inside longer words stay untouched, so the replacement must match
        // whole words only.
        QTest::newRow("words inside words stay") << "Optional Controls"
                                                 << "Optional Controls";
        // Text without any macOS term must pass through unchanged.
        QTest::newRow("nothing to change") << "Sign in to Voxlin to dictate"
                                           << "Sign in to Voxlin to dictate";
    }
    void adapt() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DesktopWording::adapt(text), expected);
    }
};

QTEST_GUILESS_MAIN(DesktopWordingTest)
#include "tst_desktopwording.moc"
