/*
 * Checks how CaretLocator turns the accessibility tree of a simulated desktop into a caret
 * rectangle. Each case builds a Desk, whose focused node is hung on the frontmost application, and
 * fills that node with a role, a frame, a selected range and bounds answers. It then compares
 * caretRect() with an expected rectangle. Expectations are written top-left with y down, like the
 * tree's rectangles, and upward() flips them into the y-up form the locator returns; only
 * desktopCoordinates gives its expectations already flipped. Other cases check where focus is
 * found, what is written to an application with nothing focused, and the screen checks on the
 * answer.
 */
#include <QTest>

#include "platform/sim/SimDesktop.h"
#include "selection/CaretLocator.h"

// Lets the optional rectangle type sit in QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

using Rect = std::optional<QRectF>;
// An empty optional, standing for "no rectangle" in the tables and in the expectations.
const Rect none;

// A focused element in the frontmost application of a simulated desktop, with one
// primary screen of 1920 × 1080. Rectangles given to the tree are top-left, y down.
struct Desk {
    SimDesktop desktop;
    // Declared after desktop, so by member order the locator is built over an accessibility and a
    // workspace that already exist.
    CaretLocator locator{desktop.accessibility, desktop.workspace};
    // A fresh node with no attributes; each case gives it the role, frame and ranges it needs.
    std::shared_ptr<SimAXNode> focused = SimAccessibility::node();

    // Makes the node the frontmost application's focused element, so the locator finds it there
    // without going through the system-wide element.
    Desk() { application()->set("AXFocusedUIElement", AXElement(focused)); }

    std::shared_ptr<SimAXNode> application() {
        return desktop.accessibility.application(
            desktop.workspace.frontmostApplication()->processIdentifier);
    }

    // An empty rectangle leaves the node with no position or size, which is how the cases build
    // elements without a frame.
    void setField(const Rect& field) {
        if (field) {
            focused->set("AXPosition", field->topLeft());
            focused->set("AXSize", field->size());
        }
    }

    // Answers "AXBoundsForRange" from a table; ranges not in it have no bounds.
    void setBounds(const QList<std::pair<AXRange, Rect>>& table) {
        // The table is copied into the closure, so it outlives the caller's list; entries are
        // tried in order and the first matching range that has a rectangle answers.
        focused->parameterized["AXBoundsForRange"] = [table](const AXValue& parameter) {
            for (const auto& [range, rect] : table) {
                // A matching range whose rectangle is empty is skipped rather than answered, so it
                // acts as no bounds; the parameter is taken to hold an AXRange.
                if (std::get<AXRange>(parameter) == range && rect) {
                    return std::optional<AXValue>(*rect);
                }
            }
            return std::optional<AXValue>();
        };
    }

    void setMarkerBounds(const Rect& rect) {
        if (!rect) {
            return;
        }
        // Without a rectangle neither the marker range nor the marker bounds query is set, so
        // marker lookups find nothing.
        focused->set("AXSelectedTextMarkerRange", AXOpaque{QStringLiteral("marker")});
        focused->parameterized["AXBoundsForTextMarkerRange"] = [rect](const AXValue& parameter) {
            // The marker range must come back exactly as the element gave it.
            const auto* marker = std::get_if<AXOpaque>(&parameter);
            // A parameter that is not opaque, or opaque with other data, gets no bounds.
            return marker && marker->data == QStringLiteral("marker")
                       ? std::optional<AXValue>(*rect)
                       : std::optional<AXValue>();
        };
    }

    // What the locator should answer for a top-left rectangle on the primary screen.
    Rect upward(const Rect& topLeft) const {
        if (!topLeft) {
            return none;
        }
        // Needs at least one screen: the primary is taken as the first in the list.
        const double height = desktop.workspace.screens.first().height();
        // Example: (108, 203, 1, 18) on a 1080-high screen becomes y = 1080 − (203 + 18) = 859,
        // with the same x, width and height.
        return QRectF(topLeft->x(), height - topLeft->bottom(), topLeft->width(),
                      topLeft->height());
    }
};

}  // namespace

class CaretLocatorTest : public QObject {
    Q_OBJECT
private slots:
    // Non-empty elements: the range source first, then text markers, then the field.
    void sourcesInOrder_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<Rect>("field");
        QTest::addColumn<qint64>("location");  // negative: no selected range
        QTest::addColumn<qint64>("length");
        QTest::addColumn<Rect>("before");  // bounds of (location - 1, 1)
        QTest::addColumn<Rect>("at");      // bounds of (location, 1)
        QTest::addColumn<Rect>("whole");   // bounds of (location, length)
        QTest::addColumn<Rect>("marker");
        QTest::addColumn<Rect>("expected");

        const QString area = "AXTextArea";
        const QString text = "AXStaticText";
        const Rect page = QRectF(100, 40, 600, 400);
        const Rect line = QRectF(100, 40, 300, 24);
        // Field caret for the 24-high line: 8 in from the left edge (100 + 8), centred at 40 + (24
        // − 18) / 2 = 43, 1 wide and 18 high.
        const Rect lineCaret = QRectF(108, 43, 1, 18);
        const Rect glyph = QRectF(150, 50, 8, 16);

        // The character before the caret, range (4, 1), answers the glyph at x 150 that is 8 wide,
        // so the caret sits on its right edge at 158, 1 wide, with the glyph's y and height; the
        // (5, 1) answer goes unused.
        QTest::newRow("caret after a character")
            << area << page << 5LL << 0LL << glyph << Rect(QRectF(170, 50, 8, 16)) << none << none
            << Rect(QRectF(158, 50, 1, 16));
        // At location 0 the before entry is range (−1, 1); its answer goes unused and the caret
        // takes the left edge of the character at the caret, x 150.
        QTest::newRow("caret at the start: first character's left edge")
            << area << page << 0LL << 0LL << Rect(QRectF(300, 50, 8, 16)) << glyph << none << none
            << Rect(QRectF(150, 50, 1, 16));
        // A zero-wide answer at the origin counts as unusable, so the character at the caret
        // answers instead.
        QTest::newRow("unusable character before: the one at the caret")
            << area << page << 5LL << 0LL << Rect(QRectF(0, 0, 0, 16)) << glyph << none << none
            << Rect(QRectF(150, 50, 1, 16));
        // With no usable character on either side, the zero-length range (5, 0) answers and is
        // taken as it is, though it has no width.
        QTest::newRow("end of text: the empty range, even zero wide")
            << area << page << 5LL << 0LL << none << Rect(QRectF(0, 0, 0, 0))
            << Rect(QRectF(160, 50, 0, 16)) << none << Rect(QRectF(160, 50, 0, 16));
        // With a non-empty selection the bounds of (5, 12) come back unchanged rather than as a
        // 1-wide caret.
        QTest::newRow("a selection gives its bounds")
            << area << page << 5LL << 12LL << none << none << Rect(QRectF(150, 50, 90, 16)) << none
            << Rect(QRectF(150, 50, 90, 16));
        // Static text without a frame has nothing to be checked against, so the whole-range answer
        // is accepted.
        QTest::newRow("no field frame: any usable answer")
            << text << none << 5LL << 12LL << none << none << Rect(QRectF(150, 50, 90, 16)) << none
            << Rect(QRectF(150, 50, 90, 16));
        // A zero-height answer is dropped; no marker is set, so the field caret follows.
        QTest::newRow("zero height rejected")
            << "AXTextField" << line << 5LL << 12LL << none << none << Rect(QRectF(150, 45, 90, 0))
            << none << lineCaret;
        // An answer 250 high is dropped; the page is 400 high, so the field caret sits 6 below its
        // top, 40 + 6 = 46, rather than centred.
        QTest::newRow("250 high rejected")
            << area << page << 5LL << 12LL << none << none << Rect(QRectF(150, 50, 90, 250)) << none
            << Rect(QRectF(108, 46, 1, 18));
        QTest::newRow("(0, 0, 0, 16) rejected")
            << "AXTextField" << line << 5LL << 12LL << none << none << Rect(QRectF(0, 0, 0, 16))
            << none << lineCaret;
        // An answer equal to the field's own frame is dropped, and the marker's bounds give the
        // caret at their right edge: 150 + 40 = 190, 1 wide.
        QTest::newRow("whole-field range answer: markers next")
            << "AXTextField" << line << 5LL << 12LL << none << none << line
            << Rect(QRectF(150, 44, 40, 16)) << Rect(QRectF(190, 44, 1, 16));
        // A negative location leaves no selected range, and a marker answer equal to the field
        // frame is dropped as well, leaving the field caret.
        QTest::newRow("whole-field marker answer: field next")
            << "AXTextField" << line << -1LL << 0LL << none << none << none << line << lineCaret;
        // The field starts at x 100; an answer starting at 79 is turned away, while 80 in the next
        // row is kept.
        QTest::newRow("left of the grown field rejected")
            << "AXTextField" << line << 5LL << 12LL << none << none << Rect(QRectF(79, 44, 10, 16))
            << none << lineCaret;
        QTest::newRow("within 20 points left of the field")
            << "AXTextField" << line << 5LL << 12LL << none << none << Rect(QRectF(80, 44, 10, 16))
            << none << Rect(QRectF(80, 44, 10, 16));
        // The field's bottom is at 64; an answer reaching 76 is turned away, while one reaching 75
        // in the next row is kept.
        QTest::newRow("more than 4 points below the field rejected")
            << "AXTextField" << line << 5LL << 12LL << none << none << Rect(QRectF(150, 60, 10, 16))
            << none << lineCaret;
        QTest::newRow("within 4 points below the field")
            << "AXTextField" << line << 5LL << 12LL << none << none << Rect(QRectF(150, 59, 10, 16))
            << none << Rect(QRectF(150, 59, 10, 16));
        // Static text is not editable, so even with a frame no field caret is drawn and the result
        // is empty.
        QTest::newRow("nothing answers in static text")
            << text << page << 5LL << 0LL << none << none << none << none << none;
    }
    void sourcesInOrder() {
        QFETCH(QString, role);
        QFETCH(Rect, field);
        QFETCH(qint64, location);
        QFETCH(qint64, length);
        QFETCH(Rect, before);
        QFETCH(Rect, at);
        QFETCH(Rect, whole);
        QFETCH(Rect, marker);
        QFETCH(Rect, expected);

        Desk desk;
        desk.focused->set("AXRole", role);
        desk.focused->set("AXNumberOfCharacters", qint64(40));
        desk.setField(field);
        // A negative location leaves the selected range unset, which is how the marker-only row is
        // built.
        if (location >= 0) {
            desk.focused->set("AXSelectedTextRange", AXRange{location, length});
        }
        // The three ranges the locator may ask about around the selection (before, at and whole),
        // each with its row's answer; empty answers act as no bounds.
        desk.setBounds(
            {{{location - 1, 1}, before}, {{location, 1}, at}, {{location, length}, whole}});
        desk.setMarkerBounds(marker);

        // The expectation is written top-left like the inputs, so it is flipped with upward()
        // before comparing; an empty expectation stays empty.
        QCOMPARE(desk.locator.caretRect(), desk.upward(expected));
    }

    // Empty editable elements get a caret drawn inside their frame, even when the range
    // would answer (here with a caret at (150, 204)).
    void fieldCaret_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QRectF>("field");
        QTest::addColumn<QVariant>("characters");  // a count, or else the value's text
        QTest::addColumn<bool>("settable");        // "AXValue" writable
        QTest::addColumn<Rect>("expected");

        // An empty element is given as a count of zero; rows that test the value's text pass a
        // string instead.
        const QVariant empty = qint64(0);
        const QRectF line(100, 200, 300, 24);
        // 8 in from the field's left edge and centred in 24: 200 + (24 − 18) / 2 = 203.
        const Rect lineCaret = QRectF(108, 203, 1, 18);
        QTest::newRow("empty one-line field, 24 high: centred")
            << "AXTextField" << line << empty << false << lineCaret;
        QTest::newRow("empty text area, 300 high: 6 below the top")
            << "AXTextArea" << QRectF(100, 200, 500, 300) << empty << false
            << Rect(QRectF(108, 206, 1, 18));
        // 44 high still counts as one line and is centred: 200 + (44 − 18) / 2 = 213; at 45 the
        // caret goes 6 below the top instead.
        QTest::newRow("44 high is still one line")
            << "AXSearchField" << QRectF(100, 200, 300, 44) << empty << false
            << Rect(QRectF(108, 213, 1, 18));
        QTest::newRow("45 high is an area") << "AXComboBox" << QRectF(100, 200, 300, 45) << empty
                                            << false << Rect(QRectF(108, 206, 1, 18));
        // The caret is as high as the field when the field is under 18, here 12, starting at the
        // field's top.
        QTest::newRow("field lower than 18: caret as high as the field")
            << "AXTextField" << QRectF(100, 200, 300, 12) << empty << false
            << Rect(QRectF(108, 200, 1, 12));
        QTest::newRow("no usable count, empty value text")
            << "AXTextField" << line << QVariant(QString()) << false << lineCaret;
        // With "hello" in the value the element is not empty, so the (0, 1) answer gives the left
        // edge of the character at x 150.
        QTest::newRow("no usable count, text in the value: not empty")
            << "AXTextField" << line << QVariant(QString("hello")) << false
            << Rect(QRectF(150, 204, 1, 16));
        // The role alone does not decide editability: a group with a writable value and a selected
        // range counts.
        QTest::newRow("any role with a settable value and a range")
            << "AXGroup" << line << empty << true << lineCaret;
        QTest::newRow("not editable") << "AXGroup" << line << empty << false << none;
        // A zero-wide frame gives no field caret.
        QTest::newRow("no frame") << "AXTextField" << QRectF(100, 200, 0, 24) << empty << false
                                  << none;
    }
    void fieldCaret() {
        QFETCH(QString, role);
        QFETCH(QRectF, field);
        QFETCH(QVariant, characters);
        QFETCH(bool, settable);
        QFETCH(Rect, expected);

        Desk desk;
        desk.focused->set("AXRole", role);
        desk.focused->set("AXPosition", field.topLeft());
        desk.focused->set("AXSize", field.size());
        // Only a 64-bit integer is given as a count; any other row sets a count of the wrong type
        // and puts its text in the value.
        if (characters.typeId() == QMetaType::LongLong) {
            desk.focused->set("AXNumberOfCharacters", characters.toLongLong());
        } else {
            desk.focused->set("AXNumberOfCharacters", QString("a count of the wrong type"));
            desk.focused->set("AXValue", characters.toString());
        }
        if (settable) {
            desk.focused->settable.insert("AXValue");
        }
        // An empty selection at the start, so the range could answer through the (0, 1) entry;
        // empty elements still get the field caret.
        desk.focused->set("AXSelectedTextRange", AXRange{0, 0});
        // Only the character at 0 answers, at (150, 204) and 8 wide.
        desk.setBounds({{{0, 1}, QRectF(150, 204, 8, 16)}});

        QCOMPARE(desk.locator.caretRect(), desk.upward(expected));
    }

    void focusFromTheSystemWideElement() {
        Desk desk;
        desk.application()->unset("AXFocusedUIElement");
        // With the application's focused attribute gone, the node can only be reached through the
        // system-wide element.
        desk.desktop.accessibility.systemWide()->set("AXFocusedUIElement", AXElement(desk.focused));
        desk.focused->set("AXRole", QString("AXTextField"));
        desk.setField(QRectF(100, 200, 300, 24));
        desk.focused->set("AXNumberOfCharacters", qint64(0));

        QCOMPARE(desk.locator.caretRect(), desk.upward(QRectF(108, 203, 1, 18)));
        // The application asked ends up with a messaging timeout of 0.25 seconds.
        QCOMPARE(desk.application()->messagingTimeout, 0.25);
        // A focused element was found, so nothing is written to prepare the application.
        QVERIFY(desk.desktop.accessibility.writes.isEmpty());
    }

    // With nothing focused the application is asked to expose its tree; Chromium browsers
    // need the second switch as well.
    void nothingFocusedPreparesTheApplication_data() {
        QTest::addColumn<QString>("bundleIdentifier");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("logged");

        const QStringList manual{"AXManualAccessibility"};
        const QStringList both{"AXManualAccessibility", "AXEnhancedUserInterface"};
        QTest::newRow("editor") << "org.gnome.TextEditor" << manual << "org.gnome.TextEditor";
        QTest::newRow("Chrome") << "com.google.Chrome" << both << "com.google.Chrome";
        QTest::newRow("Chromium on Linux") << "chromium" << both << "chromium";
        QTest::newRow("Brave on Linux") << "brave-browser" << both << "brave-browser";
        // An empty bundle identifier is logged as "?".
        QTest::newRow("unnamed application") << "" << manual << "?";
    }
    void nothingFocusedPreparesTheApplication() {
        QFETCH(QString, bundleIdentifier);
        QFETCH(QStringList, writes);
        QFETCH(QString, logged);

        Desk desk;
        // A new frontmost application, process 4242, whose tree has no focused element; the Desk's
        // node stays on the previous application.
        desk.desktop.workspace.activate({bundleIdentifier, 4242, "App"});
        // The debug line must appear with the identifier, or the test fails.
        QTest::ignoreMessage(QtDebugMsg, qPrintable("nothing focused in " + logged));

        QCOMPARE(desk.locator.caretRect(), none);
        // The writes must come in this order, with nothing else written.
        QCOMPARE(desk.desktop.accessibility.writes, writes);
        const auto application = desk.desktop.accessibility.application(4242);
        for (const QString& attribute : writes) {
            // Each write sets its attribute to true on that application.
            QCOMPARE(std::get<bool>(application->attributes.value(attribute)), true);
        }
    }

    void noFrontmostApplication() {
        Desk desk;
        desk.desktop.workspace.clearFrontmost();
        QCOMPARE(desk.locator.caretRect(), none);
        // Without a frontmost application the locator returns before reading any attribute.
        QVERIFY(desk.desktop.accessibility.reads.isEmpty());
    }

    // The answer is flipped around the primary screen's bottom edge and must lie on a screen.
    void desktopCoordinates_data() {
        QTest::addColumn<QList<QRectF>>("screens");  // y up, primary first
        QTest::addColumn<QRectF>("caret");           // top-left, y down
        QTest::addColumn<Rect>("expected");          // y up
        QTest::addColumn<double>("primaryTop");      // y down; X puts the top-most screen at 0

        const QRectF primary(0, 0, 1920, 1080);
        // Flipped: 1080 − (80 + 18) = 982.
        QTest::newRow("primary") << QList<QRectF>{primary} << QRectF(100, 80, 1, 18)
                                 << Rect(QRectF(100, 982, 1, 18)) << 0.0;
        // A caret at y −500 lies above the primary: 1080 − (−500 + 18) = 1562, inside the second
        // screen's 1080 to 2160.
        QTest::newRow("second screen above: y beyond the primary's height")
            << QList<QRectF>{primary, QRectF(0, 1080, 1920, 1080)} << QRectF(100, -500, 1, 18)
            << Rect(QRectF(100, 1562, 1, 18)) << 0.0;
        // 1080 − (300 + 18) = 762, at x −600 on the left screen.
        QTest::newRow("second screen to the left")
            << QList<QRectF>{primary, QRectF(-1280, 0, 1280, 1024)} << QRectF(-600, 300, 1, 18)
            << Rect(QRectF(-600, 762, 1, 18)) << 0.0;
        // The first screen, 1440 high, is the reference even though the caret lies on the second:
        // 1440 − (400 + 18) = 1022.
        QTest::newRow("taller primary is the reference")
            << QList<QRectF>{QRectF(0, 0, 2560, 1440), QRectF(2560, 0, 1920, 1080)}
            << QRectF(3000, 400, 1, 18) << Rect(QRectF(3000, 1022, 1, 18)) << 0.0;
        // Flipped to 1562, the rectangle lies on no screen, so it is dropped.
        QTest::newRow("above the primary with no screen there")
            << QList<QRectF>{primary} << QRectF(100, -500, 1, 18) << none << 0.0;
        const QList<QRectF> above{primary, QRectF(0, 1080, 1920, 1080)};
        // The primary's top is at 1080 in y-down space, so the caret is taken relative to it: 1080
        // − (1500 − 1080 + 18) = 642.
        QTest::newRow("X: a screen above puts the primary lower")
            << above << QRectF(100, 1500, 1, 18) << Rect(QRectF(100, 642, 1, 18)) << 1080.0;
        // 1080 − (500 − 1080 + 18) = 1642, on the screen above.
        QTest::newRow("X: on the screen above")
            << above << QRectF(100, 500, 1, 18) << Rect(QRectF(100, 1642, 1, 18)) << 1080.0;
        // Without screens there is nothing to flip around or to lie on, so there is no answer.
        QTest::newRow("no screens") << QList<QRectF>{} << QRectF(100, 80, 1, 18) << none << 0.0;
    }
    void desktopCoordinates() {
        QFETCH(QList<QRectF>, screens);
        QFETCH(QRectF, caret);
        QFETCH(Rect, expected);
        QFETCH(double, primaryTop);

        Desk desk;
        desk.desktop.workspace.screens = screens;
        desk.desktop.workspace.primaryTopY = primaryTop;
        desk.focused->set("AXSelectedTextRange", AXRange{3, 4});
        // Only (3, 4) answers; no role or frame is set, so the whole-range answer is taken without
        // a field check.
        desk.setBounds({{{3, 4}, caret}});

        // Compared directly, since these expectations are already y up.
        QCOMPARE(desk.locator.caretRect(), expected);
    }
};

QTEST_GUILESS_MAIN(CaretLocatorTest)
#include "tst_caretlocator.moc"
