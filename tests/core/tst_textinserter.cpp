/*
 * Tests TextInserter against a simulated desktop whose pasteboard, key synthesizer, accessibility
 * flag and clock are all driven by the test. Each case seeds the pasteboard as another application
 * would, calls insert, then steps the simulated clock with advance and checks the focused text,
 * the clipboard, the posted chords, the pending timers and the recorded usage events. The Fixture
 * builds one SimDesktop and hands its parts, together with FakeUsageEvents logging into a string
 * list, to the inserter under test. Timing checks bracket each expected restore moment from both
 * sides, a few hundredths of a second apart.
 */
#include <QTest>
#include <memory>

#include "FakeUsageEvents.h"
#include "core/TextInserter.h"
#include "platform/sim/SimDesktop.h"

namespace {

using Items = QList<PasteboardItem>;

// A single item offering the same text in three representations, so a restore must bring back
// every type and not only the plain text.
const PasteboardItem richText{{
    {PasteboardType::plainText, "Quarterly report"},
    {"text/html", "<b>Quarterly</b> report"},
    {"text/rtf", "{\\rtf1 {\\b Quarterly} report}"},
}};
// One representation of over 4 KB of binary data, to check that large non-text items survive the
// round trip.
const PasteboardItem image{
    {{"image/png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(4096, 'x')}}};

// The clipboard content the inserter is expected to write: the pasted text plus a transient
// representation, as a single item.
Items marked(const QString& text) {
    return {PasteboardItem{
        {{PasteboardType::plainText, text.toUtf8()}, {PasteboardType::transient, "secret"}}}};
}

// Three user-perceived characters in five UTF-16 units, then a space and an emoji with its
// skin tone: five characters in all.
const QString dictated = QString::fromUtf8("ne\u0301e \U0001F44D\U0001F3FD");

// Members are declared in dependency order: the inserter takes references into desktop and events,
// so both must be constructed before it.
struct Fixture {
    SimDesktop desktop;
    QStringList log;
    FakeUsageEvents events{&log};
    TextInserter inserter{desktop.pasteboard, desktop.keys, desktop.accessibility, desktop.clock,
                          events};

    Items clipboard() const { return desktop.pasteboard.items(); }
};

}  // namespace

class TextInserterTest : public QObject {
    Q_OBJECT
private slots:
    void pastesMarkedTextThenBringsTheClipboardBack_data() {
        QTest::addColumn<Items>("before");
        QTest::addColumn<QString>("copiedMeanwhile");  // by another application; none if empty
        QTest::addColumn<Items>("after");
        QTest::newRow("rich text and an image")
            << Items{richText, image} << "" << Items{richText, image};
        QTest::newRow("empty clipboard") << Items{} << "" << Items{};
        QTest::newRow("the user copies meanwhile")
            << Items{richText, image} << "mine" << Items{{{{PasteboardType::plainText, "mine"}}}};
        // A representation with empty data is expected to be left out of the restored item while
        // its readable siblings come back.
        QTest::newRow("unreadable representation dropped")
            << Items{{{{PasteboardType::plainText, "a"}, {"application/x-broken", QByteArray()}}}}
            << "" << Items{{{{PasteboardType::plainText, "a"}}}};
    }
    void pastesMarkedTextThenBringsTheClipboardBack() {
        QFETCH(Items, before);
        QFETCH(QString, copiedMeanwhile);
        QFETCH(Items, after);
        Fixture f;
        f.desktop.pasteboard.copyFromOtherApplication(before);

        QVERIFY(f.inserter.insert("Dictated text"));
        // Exactly one Paste chord is posted per insert.
        QCOMPARE(f.desktop.keys.posted, QList<KeySynthesizer::Chord>{KeySynthesizer::Chord::Paste});
        QCOMPARE(f.desktop.focusedText, "Dictated text");
        QCOMPARE(f.clipboard(), marked("Dictated text"));

        // The clock is split at 0.3 s so a foreign copy can land mid-wait; 0.3 + 0.29 = 0.59 s
        // must still show the marked text and 0.61 s the restored or foreign clipboard.
        f.desktop.advance(0.3);
        if (!copiedMeanwhile.isEmpty()) {
            f.desktop.pasteboard.copyFromOtherApplication(copiedMeanwhile);
        }
        f.desktop.advance(0.29);
        if (copiedMeanwhile.isEmpty()) {
            QCOMPARE(f.clipboard(), marked("Dictated text"));
        }
        f.desktop.advance(0.02);
        QCOMPARE(f.clipboard(), after);
        // Once the clipboard is back, no timer may remain scheduled.
        QCOMPARE(f.desktop.clock.scheduledTimers(), 0);
        QCOMPARE(f.log, QStringList());
    }

    // A slow target (a remote desktop window, a busy editor) reads the clipboard some time after
    // our chord: the user's clipboard comes back only once it has, at the latest after 5 s.
    void theClipboardComesBackOnceTheTargetHasReadIt_data() {
        QTest::addColumn<double>("readAfter");
        QTest::addColumn<double>("keptUntil");   // the pasted text is on the clipboard then
        QTest::addColumn<double>("restoredBy");  // and the user's is back by then
        QTest::newRow("at once") << 0.0 << 0.55 << 0.65;
        QTest::newRow("after 1.5 s") << 1.5 << 1.45 << 1.65;
        // A target that reads at 7 s is past the limit, so the restore happens between 4.95 s and
        // 5.05 s and the paste lands nothing.
        QTest::newRow("never in time") << 7.0 << 4.95 << 5.05;
    }
    void theClipboardComesBackOnceTheTargetHasReadIt() {
        QFETCH(double, readAfter);
        QFETCH(double, keptUntil);
        QFETCH(double, restoredBy);
        Fixture f;
        f.desktop.pasteboard.copyFromOtherApplication(Items{richText});
        f.desktop.pasteReadDelay = readAfter;
        QVERIFY(f.inserter.insert("Dictated text"));

        f.desktop.advance(keptUntil);
        QCOMPARE(f.clipboard(), marked("Dictated text"));
        f.desktop.advance(restoredBy - keptUntil);
        QCOMPARE(f.clipboard(), Items{richText});
        // The target got the dictated text, unless it read only after the limit.
        QCOMPARE(f.desktop.focusedText, readAfter < restoredBy ? "Dictated text" : "");
    }

    void twoQuickInsertsGiveBackTheUsersClipboard() {
        Fixture f;
        f.desktop.pasteboard.copyFromOtherApplication(Items{richText, image});
        QVERIFY(f.inserter.insert("one "));
        f.desktop.advance(0.3);
        QVERIFY(f.inserter.insert("two"));
        QCOMPARE(f.desktop.focusedText, "one two");
        // At 0.65 s the first insert's restore (due near 0.6 s) has been superseded by the second
        // insert made at 0.3 s; that one comes due near 0.9 s, checked at 0.95 s, and brings back
        // the user's original items rather than "one ".
        f.desktop.advance(0.35);  // the first insert's moment has passed
        QCOMPARE(f.clipboard(), marked("two"));
        f.desktop.advance(0.3);
        QCOMPARE(f.clipboard(), (Items{richText, image}));
    }

    void failuresAreReportedWithTheirReason_data() {
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<bool>("chordFails");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("textStays");
        QTest::newRow("clipboard write fails") << true << false << true << "clipboard" << false;
        QTest::newRow("chord not posted") << false << true << true << "keystroke" << true;
        QTest::newRow("no accessibility") << false << false << false << "no_accessibility" << true;
        // With all three failures set, the reported reason is the clipboard write, the first step
        // to fail.
        QTest::newRow("the first failure wins") << true << true << false << "clipboard" << false;
    }
    void failuresAreReportedWithTheirReason() {
        QFETCH(bool, writeFails);
        QFETCH(bool, chordFails);
        QFETCH(bool, trusted);
        QFETCH(QString, reason);
        QFETCH(bool, textStays);
        Fixture f;
        f.desktop.pasteboard.copyFromOtherApplication(Items{richText});
        f.desktop.pasteboard.refuseWrites = writeFails;
        f.desktop.keys.refuse = chordFails;
        f.desktop.accessibility.trusted = trusted;

        QVERIFY(!f.inserter.insert(dictated));
        QCOMPARE(f.events.recorded.size(), 1);
        QCOMPARE(f.events.recorded[0].first, AppEventName::textInsertionFailed);
        // The characters property counts user-perceived characters, five for dictated, not its
        // UTF-16 length.
        QCOMPARE(f.events.recorded[0].second,
                 (AppEventProperties{{"reason", reason}, {"characters", 5.0}}));

        // A text that could not be pasted stays for the user to paste by hand; else the
        // clipboard comes back.
        f.desktop.pasteboard.refuseWrites = false;
        // Writes are re-enabled so that a pending restore, if one was scheduled, can succeed
        // within this 0.6 s.
        f.desktop.advance(0.6);
        QCOMPARE(f.clipboard(), textStays ? marked(dictated) : Items{richText});
    }

    // Destroying the inserter before its restore is due leaves the marked text on the clipboard,
    // and advancing the clock afterwards does not touch the pasteboard.
    void aRestoreOutlivingTheInserterDoesNothing() {
        Fixture f;
        auto inserter =
            std::make_unique<TextInserter>(f.desktop.pasteboard, f.desktop.keys,
                                           f.desktop.accessibility, f.desktop.clock, f.events);
        f.desktop.pasteboard.copyFromOtherApplication(Items{richText});
        inserter->insert("x");
        inserter.reset();
        f.desktop.advance(1);
        QCOMPARE(f.clipboard(), marked("x"));
    }
};

// Runs the test class without creating a GUI application object.
QTEST_GUILESS_MAIN(TextInserterTest)
#include "tst_textinserter.moc"
