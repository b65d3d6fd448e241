/*
 * Tests SelectedText on a simulated desktop whose accessibility tree, workspace, pasteboard, key
 * synthesizer and clock are all owned by one SimDesktop. probe() classifies the focused element's
 * attributes as selected text, nothing selected or undetermined, and must not post a copy chord.
 * copy() posts the copy chord, looks at the pasteboard until the application writes to it, and
 * puts the user's clipboard back. read() uses the accessibility answer when it is decisive and
 * falls back to copy() when it is undetermined. Each test builds a fresh Desk, and time moves only
 * when the test calls desktop.advance, so every wait is deterministic.
 */
#include <QTest>

#include "TaskProbe.h"
#include "platform/sim/SimDesktop.h"
#include "selection/SelectedText.h"

using Probe = SelectedText::Probe;
// Registers Probe with the meta-type system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Probe)

char* toString(const Probe& probe) {
    // Used by QCOMPARE when a comparison fails. The names are indexed by the kind's integer value,
    // so their order must follow the order of the kind's values.
    static const char* kinds[] = {"text", "nothingSelected", "undetermined"};
    // Prints the kind and the text's length rather than the text itself, so "Hello world" is shown
    // as text(11).
    return QTest::toString(
        QStringLiteral("%1(%2)").arg(kinds[static_cast<int>(probe.kind)]).arg(probe.text.size()));
}

namespace {

using Items = QList<PasteboardItem>;
using Answer = std::optional<QString>;

// One item with a single plain-text representation, stored as UTF-8 bytes.
PasteboardItem plainText(const QString& text) {
    return PasteboardItem{{{PasteboardType::plainText, text.toUtf8()}}};
}

// Two representations of one item, so a restore that kept only plain text would fail the
// comparisons.
const PasteboardItem richText{{
    {PasteboardType::plainText, "Quarterly report"},
    {"text/html", "<b>Quarterly</b> report"},
}};
// An item with no plain-text type. It is part of the user's clipboard, and as a copy it yields no
// text.
const PasteboardItem image{{{"image/png", QByteArray("\x89PNG\r\n\x1a\n", 8) + "pixels"}}};
// Desk puts these two items on the pasteboard when it is built. Tests compare the pasteboard
// against them to prove the clipboard was restored.
const Items userClipboard{richText, image};

// What the code editor copies: the text and its own record of the copy.
PasteboardItem editorCopy(const QString& text, const QByteArray& record) {
    // The record goes under editorData. As copyRestoresTheClipboard shows, a JSON record with
    // isFromEmptySelection true makes copy() return nothing, while false or a record that is not
    // JSON keeps the text.
    return PasteboardItem{
        {{PasteboardType::plainText, text.toUtf8()}, {PasteboardType::editorData, record}}};
}

// A value as a test column holds it: an invalid variant for none, a QString, a QPoint for a
// range (location, length), or a number.
std::optional<AXValue> axValue(const QVariant& value) {
    // A QVariant built from a plain int has type Int, not LongLong, and would fall through to
    // nullopt; this is why every count in the data uses the LL suffix. An invalid variant also
    // lands in the default branch, so the attribute is left unset.
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString();
        case QMetaType::QPoint:
            // x is the location and y the length, so QPoint(5, 0) is a caret at offset 5 and
            // QPoint(0, 11) selects 11 characters.
            return AXRange{value.toPoint().x(), value.toPoint().y()};
        case QMetaType::LongLong:
            return value.toLongLong();
        default:
            return std::nullopt;
    }
}

// The frontmost application of a simulated desktop and its focused element. The
// application answers the copy chord with whatever the test sets, when it says.
struct Desk {
    // It must stay declared first, because selection is initialised from its members and members
    // are built in declaration order.
    SimDesktop desktop;
    SelectedText selection{desktop.accessibility, desktop.workspace, desktop.pasteboard,
                           desktop.keys, desktop.clock};
    // A fresh node. It belongs to no application until focus() or a test publishes it as a focused
    // element.
    std::shared_ptr<SimAXNode> focused = SimAccessibility::node();
    // Holds the single-shot timer from the clock so it lives as long as the Desk. A later delayed
    // copy reassigns it.
    std::unique_ptr<Timer> copyTimer;

    // Every test therefore starts with the two-item user clipboard, written as if by another
    // application.
    Desk() { desktop.pasteboard.copyFromOtherApplication(userClipboard); }

    // Dereferences the frontmost application without a check, so call it only while one is in
    // front. probe() fetches it before clearing the front application.
    std::shared_ptr<SimAXNode> application() {
        return desktop.accessibility.application(
            desktop.workspace.frontmostApplication()->processIdentifier);
    }
    // Publishes the focused node as the application's AXFocusedUIElement, which is where probe()
    // looks first.
    void focus() { application()->set("AXFocusedUIElement", AXElement(focused)); }
    void set(const QString& attribute, const QVariant& value) {
        // Values that axValue cannot map are skipped, so the attribute stays absent rather than
        // being set to an empty value.
        if (auto v = axValue(value)) {
            focused->set(attribute, *v);
        }
    }
    // The application copies these items on the copy chord, after the given seconds.
    void copies(const Items& items, double after = 0) {
        // Replaces any earlier handler. It captures this, so it must not outlive the Desk.
        desktop.keys.onPosted = [this, items, after](KeySynthesizer::Chord chord) {
            // Only the copy chord triggers a copy; other chords are still recorded in posted.
            if (chord != KeySynthesizer::Chord::Copy) {
                return;
            }
            // With no delay the copy happens inside the post itself, so the very first look at the
            // pasteboard already sees the change.
            if (after <= 0) {
                desktop.pasteboard.copyFromOtherApplication(items);
                return;
            }
            // Otherwise the copy lands only once the test advances the clock past the delay.
            copyTimer = desktop.clock.singleShot(after, nullptr, [this, items] {
                desktop.pasteboard.copyFromOtherApplication(items);
            });
        };
    }
    // Chords are still counted in posted, but the pasteboard is never touched.
    void copiesNothing() { desktop.keys.onPosted = nullptr; }
    // probe tests expect 0 here, and each copy that reaches the chord expects 1.
    int copyChords() const { return desktop.keys.posted.count(KeySynthesizer::Chord::Copy); }
};

}  // namespace

class SelectedTextTest : public QObject {
    Q_OBJECT
private slots:
    // focus picks where the focused element is published. selected, range and count hold raw
    // values for the three attributes, and an invalid QVariant means the attribute is absent.
    void probe_data() {
        QTest::addColumn<QString>("focus");  // "app", "system-wide", "nowhere", "no application"
        QTest::addColumn<QVariant>("selected");
        QTest::addColumn<QVariant>("range");
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<Probe>("expected");
        const QVariant none;
        const Probe undetermined = Probe::undetermined();

        // A complete report: the text, a range covering all 11 characters, and a count of 11.
        QTest::newRow("selected text")
            << "app" << QVariant("Hello world") << QVariant(QPoint(0, 11)) << QVariant(11LL)
            << Probe::selected("Hello world");
        // The selected text is returned exactly as reported, surrounding whitespace included; only
        // the range and count are missing.
        QTest::newRow("selected text keeps its spaces")
            << "app" << QVariant(" two words \n") << none << none
            << Probe::selected(" two words \n");
        // A zero-length range at offset 5 inside a 12-character text is a caret, which counts as a
        // definite "nothing selected".
        QTest::newRow("a caret in a text") << "app" << QVariant("") << QVariant(QPoint(5, 0))
                                           << QVariant(12LL) << Probe::nothingSelected();
        // A selected text that is not a string is ignored, and the caret still decides the result
        // as in the row above.
        QTest::newRow("selected text of another type, caret in a text")
            << "app" << QVariant(7LL) << QVariant(QPoint(5, 0)) << QVariant(12LL)
            << Probe::nothingSelected();
        // Whitespace alone is not a selection, and a range of length 3 is not a caret, so neither
        // answer applies.
        QTest::newRow("only spaces selected") << "app" << QVariant("  \n") << QVariant(QPoint(3, 3))
                                              << QVariant(12LL) << undetermined;
        // A range of length 5 with no text could be a selection probe() cannot read.
        QTest::newRow("a range without its text")
            << "app" << none << QVariant(QPoint(2, 5)) << QVariant(12LL) << undetermined;
        // Unlike the caret in a 12-character text, a caret in a field of 0 characters does not
        // settle the question.
        QTest::newRow("an empty field")
            << "app" << QVariant("") << QVariant(QPoint(0, 0)) << QVariant(0LL) << undetermined;
        // Without a range, or with a range of another type, a caret cannot be confirmed.
        QTest::newRow("no range") << "app" << none << none << QVariant(12LL) << undetermined;
        QTest::newRow("a range of another type")
            << "app" << none << QVariant("5,0") << QVariant(12LL) << undetermined;
        // The count is needed as well; a missing or non-number count leaves even a zero-length
        // range undecided.
        QTest::newRow("no character count")
            << "app" << QVariant("") << QVariant(QPoint(5, 0)) << none << undetermined;
        QTest::newRow("a count of another type")
            << "app" << QVariant("") << QVariant(QPoint(5, 0)) << QVariant("12") << undetermined;
        // The application's own attribute holds a string rather than an element, so the focused
        // element is found through the system-wide node.
        QTest::newRow("focus known only desktop-wide")
            << "system-wide" << QVariant("Hi") << none << none << Probe::selected("Hi");
        // Neither branch in probe() publishes the node, so the attributes exist but nothing points
        // to them.
        QTest::newRow("nothing focused")
            << "nowhere" << QVariant("Hi") << none << none << undetermined;
        // The node is published, but then no application is in front.
        QTest::newRow("no application in front")
            << "no application" << QVariant("Hi") << none << none << undetermined;
    }
    void probe() {
        QFETCH(QString, focus);
        QFETCH(QVariant, selected);
        QFETCH(QVariant, range);
        QFETCH(QVariant, count);
        QFETCH(Probe, expected);
        Desk desk;
        desk.set("AXSelectedText", selected);
        desk.set("AXSelectedTextRange", range);
        desk.set("AXNumberOfCharacters", count);
        // Fetched before any clearFrontmost, since application() dereferences the front
        // application.
        auto application = desk.application();
        if (focus == "app") {
            desk.focus();
        } else if (focus == "system-wide") {
            // A value of the wrong type where an element is expected.
            application->set("AXFocusedUIElement", QString("not an element"));
            desk.desktop.accessibility.systemWide()->set("AXFocusedUIElement",
                                                         AXElement(desk.focused));
        } else if (focus == "no application") {
            desk.focus();
            desk.desktop.workspace.clearFrontmost();
        }

        QCOMPARE(desk.selection.probe(), expected);
        // probe() leaves a messaging timeout of 0.25 on the application's node; the check is
        // skipped when no application is in front to carry it.
        if (focus != "no application") {
            QCOMPARE(application->messagingTimeout, 0.25);
        }
        // probe() must decide from accessibility alone, in every row.
        QCOMPARE(desk.copyChords(), 0);
    }

    void hasContent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces, tabs and line breaks") << " \t\r\n " << false;
        // Non-ASCII whitespace counts as empty too; the row above covers only ASCII.
        QTest::newRow("wide and no-break spaces, line separator")
            << QString::fromUtf8("\u00a0\u2003\u3000\u2028\u0085") << false;
        QTest::newRow("one letter among spaces") << "  a\n" << true;
        // One character outside the Basic Multilingual Plane, held as a surrogate pair in QString,
        // counts as content.
        QTest::newRow("an emoji") << QString::fromUtf8("\U0001F44D") << true;
    }
    void hasContent() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(SelectedText::hasContent(text), expected);
    }

    // Whatever the copy brings, every item and type of the user's clipboard comes back.
    void copyRestoresTheClipboard_data() {
        QTest::addColumn<Items>("before");
        QTest::addColumn<Items>("copied");
        QTest::addColumn<Answer>("expected");

        QTest::newRow("a selection")
            << userClipboard << Items{plainText("Selected words")} << Answer("Selected words");
        // Restoring an empty clipboard must write back zero items, not the copied text.
        QTest::newRow("an empty clipboard stays empty")
            << Items{} << Items{plainText("Selected")} << Answer("Selected");
        // Whitespace-only copies are treated like hasContent: no answer.
        QTest::newRow("only whitespace copied")
            << userClipboard << Items{plainText(" \n\t")} << Answer();
        QTest::newRow("nothing but an image copied") << userClipboard << Items{image} << Answer();
        // The editor copies the whole line when nothing is selected, and its record says so, so
        // the plain text must not be taken as a selection.
        QTest::newRow("the editor copies its line for an empty selection")
            << userClipboard
            << Items{editorCopy("let x = 1;\n", R"({"version":1,"isFromEmptySelection":true})")}
            << Answer();
        QTest::newRow("the editor copies a real selection")
            << userClipboard << Items{editorCopy("x = 1", R"({"isFromEmptySelection":false})")}
            << Answer("x = 1");
        // A record that cannot be parsed is ignored, and the text counts as a real selection.
        QTest::newRow("editor record that is no JSON")
            << userClipboard << Items{editorCopy("x = 1", "isFromEmptySelection")}
            << Answer("x = 1");
    }
    void copyRestoresTheClipboard() {
        QFETCH(Items, before);
        QFETCH(Items, copied);
        QFETCH(Answer, expected);
        Desk desk;
        desk.desktop.pasteboard.copyFromOtherApplication(before);
        // No delay, so the copy lands while the chord is being posted.
        desk.copies(copied);

        TaskProbe<Answer> copy(desk.selection.copy());
        // Done without advancing the clock: the first look already finds the copied text.
        QVERIFY(copy.done());
        QCOMPARE(copy.result(), expected);
        QCOMPARE(desk.copyChords(), 1);
        // Item by item and type by type, including the empty clipboard row.
        QCOMPARE(desk.desktop.pasteboard.items(), before);
    }

    // The clipboard is looked at every 10 ms, 30 times.
    void copyWaitsForTheApplication_data() {
        // The rows follow from the polling. For 0.105, the test advances to 0.103 (not done) and
        // then to 0.115, and the look at 0.11 finds the text. For 0.285, the copy lands just
        // before the look at 0.29.
        QTest::addColumn<double>("after");  // negative: never copies
        QTest::addColumn<Answer>("expected");
        QTest::newRow("at once") << 0.0 << Answer("slow");
        QTest::newRow("after about 0.1 s") << 0.105 << Answer("slow");
        QTest::newRow("just before the last look") << 0.285 << Answer("slow");
        QTest::newRow("never") << -1.0 << Answer();
    }
    void copyWaitsForTheApplication() {
        QFETCH(double, after);
        QFETCH(Answer, expected);
        Desk desk;
        if (after >= 0) {
            desk.copies({plainText("slow")}, after);
        } else {
            desk.copiesNothing();
        }
        // Taken before the copy so the "never" row can show that the pasteboard was not written at
        // all.
        const long changeCount = desk.desktop.pasteboard.changeCount();

        TaskProbe<Answer> copy(desk.selection.copy());
        if (after < 0) {
            // 0.295 s is still inside the 30 looks, and 0.305 s is past the last one, so the wait
            // ends with no answer.
            desk.desktop.advance(0.295);
            QVERIFY(!copy.done());
            desk.desktop.advance(0.01);
        } else if (after > 0) {
            // Stops 2 ms before the copy lands, then goes 12 ms further, which passes both the
            // landing and the next 10 ms look.
            desk.desktop.advance(after - 0.002);
            QVERIFY(!copy.done());
            desk.desktop.advance(0.012);
        }
        QVERIFY(copy.done());
        QCOMPARE(copy.result(), expected);
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
        if (after < 0) {
            // Nothing was copied, so nothing was written back either.
            QCOMPARE(desk.desktop.pasteboard.changeCount(), changeCount);
        }
        // Both the polling and the delayed copy's timer have finished, so nothing is left on the
        // clock.
        QCOMPARE(desk.desktop.clock.scheduledTimers(), 0);
    }

    // A slow clipboard owner is read on the side before the copy chord replaces its contents;
    // the wait runs on the clock, and a cancel ends it with nothing copied.
    void copyWaitsForASlowClipboardOwner_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("the owner answers") << false;
        QTest::newRow("cancelled meanwhile") << true;
    }
    void copyWaitsForASlowClipboardOwner() {
        QFETCH(bool, cancelled);
        Desk desk;
        desk.copies({plainText("selected")});
        desk.desktop.pasteboard.slowOwner = true;
        CancelToken cancel;
        // The token is passed in, so a cancel can reach the wait that is running on the clock.
        TaskProbe<Answer> copy(desk.selection.copy(cancel));
        desk.desktop.advance(1.5);
        QVERIFY(!copy.done());
        // During 1.5 s the slow owner is read once, and the copy chord is held back until that
        // read ends.
        QCOMPARE(desk.desktop.pasteboard.prefetches, 1);
        QCOMPARE(desk.copyChords(), 0);
        if (cancelled) {
            cancel.cancel();
        } else {
            desk.desktop.pasteboard.slowOwner = false;
        }
        // 20 ms is enough for the wait to notice either the cancel or the owner answering, and for
        // the copy to be read.
        desk.desktop.advance(0.02);
        QVERIFY(copy.done());
        QCOMPARE(copy.result(), cancelled ? Answer() : Answer("selected"));
        // After a cancel the chord is never posted; when the owner answers, it is posted exactly
        // once.
        QCOMPARE(desk.copyChords(), cancelled ? 0 : 1);
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
    }

    // A cancelled wait ends at once; a copy that has landed is still read and undone.
    void cancelEndsTheWaits_data() {
        QTest::addColumn<double>("copiedAt");
        QTest::addColumn<Answer>("expected");
        // The copy would land at 0.2 s, but the cancel comes at 0.055 s, so there is nothing to
        // read.
        QTest::newRow("nothing copied yet") << 0.2 << Answer();
        // The copy lands at 0.055 s, after the look at 0.05 and before the one at 0.06. It is on
        // the pasteboard when the cancel arrives and must still be returned and undone.
        QTest::newRow("copied between two looks") << 0.055 << Answer("words");
    }
    void cancelEndsTheWaits() {
        QFETCH(double, copiedAt);
        QFETCH(Answer, expected);
        Desk desk;
        desk.copies({plainText("words")}, copiedAt);
        CancelToken cancel;

        TaskProbe<Answer> copy(desk.selection.copy(cancel));
        desk.desktop.advance(0.055);
        QVERIFY(!copy.done());
        cancel.cancel();
        // Runs whatever is due without moving time, so the wait reacts to the cancel at once.
        desk.desktop.advance(0);
        QVERIFY(copy.done());
        QCOMPARE(copy.result(), expected);
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
    }

    // Accessibility first; the copy chord only when it cannot tell.
    void readAsksAccessibilityFirst_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("copied");
        // The number of copy chords read() must post: 0 when accessibility settles the question, 1
        // when it falls back to copying.
        QTest::addColumn<int>("copyChords");
        QTest::addColumn<Answer>("expected");
        QTest::newRow("a reported selection") << "selected"
                                              << "copy" << 0 << Answer("Hello");
        // A caret is a definite "nothing selected", so no copy is attempted even though the
        // application would copy.
        QTest::newRow("a caret in a text") << "caret"
                                           << "copy" << 0 << Answer();
        // A caret in an empty field is undetermined, so the copy decides.
        QTest::newRow("an empty field") << "empty"
                                        << "copy" << 1 << Answer("copy");
        QTest::newRow("an empty field, nothing copied") << "empty"
                                                        << "" << 1 << Answer();
        QTest::newRow("a range without its text") << "range"
                                                  << "copy" << 1 << Answer("copy");
        // Accessibility reports whitespace, and the copy brings whitespace too, so there is no
        // answer either way.
        QTest::newRow("only spaces either way") << "spaces"
                                                << " \n"
                                                << 1 << Answer();
        // Without a front application accessibility cannot tell, but the copy chord still works.
        QTest::newRow("no application in front") << "no application"
                                                 << "copy" << 1 << Answer("copy");
    }
    void readAsksAccessibilityFirst() {
        QFETCH(QString, field);
        QFETCH(QString, copied);
        QFETCH(int, copyChords);
        QFETCH(Answer, expected);
        Desk desk;
        desk.focus();
        if (field == "selected") {
            desk.set("AXSelectedText", "Hello");
        } else if (field == "caret") {
            desk.set("AXSelectedTextRange", QPoint(4, 0));
            desk.set("AXNumberOfCharacters", 9LL);
        } else if (field == "empty") {
            desk.set("AXSelectedTextRange", QPoint(0, 0));
            desk.set("AXNumberOfCharacters", 0LL);
        } else if (field == "range") {
            desk.set("AXSelectedTextRange", QPoint(0, 4));
        } else if (field == "spaces") {
            desk.set("AXSelectedText", " \n");
            desk.set("AXSelectedTextRange", QPoint(0, 2));
        } else {
            desk.desktop.workspace.clearFrontmost();
        }
        if (copied.isEmpty()) {
            desk.copiesNothing();
        } else {
            desk.copies({plainText(copied)});
        }

        TaskProbe<Answer> read(desk.selection.read());
        // Half a second is more than the 0.3 s polling window, so every row has finished.
        desk.desktop.advance(0.5);
        QVERIFY(read.done());
        QCOMPARE(read.result(), expected);
        QCOMPARE(desk.copyChords(), copyChords);
        QCOMPARE(desk.desktop.pasteboard.items(), userClipboard);
    }
};

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(SelectedTextTest)
#include "tst_selectedtext.moc"
