/*
 * Loads the shared Voxlin.Ui QML components one scene at a time into a fresh QQuickView and checks
 * measured facts: sizes, positions, counts of pixel colours in grabbed images, and the timing of
 * the staggered entrance, caret blink and pill animations. The test alone moves time. m_animations
 * is installed once, init adds an endlessly looping animation so the driver keeps control, and
 * frame and advance step it by fixed amounts. show compiles a snippet with the standard imports,
 * stores the result in m_root and sizes it; find, grab and verifyTextsFit all read that root. Two
 * tests read the views' source text from resources instead of drawing anything.
 */
#include <QAnimationDriver>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include "EndlessAnimations.h"
#include "ManualAnimationDriver.h"
#include "window/QmlTypes.h"
#include "window/models/Motion.h"

namespace {

// Drives QML animations on a clock the test moves. The animation timer adds elapsed() to the
// time the driver last started, so it counts from each start.
// Every compiled-in view's file name and source text.
QList<QPair<QString, QString>> viewSources() {
    // Walks the resource tree recursively; a file that fails to open is left out without a
    // message.
    QList<QPair<QString, QString>> sources;
    QDirIterator views(QStringLiteral(":/qt-project.org/imports/Voxlin/Ui"),
                       {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (views.hasNext()) {
        QFile file(views.next());
        if (file.open(QIODevice::ReadOnly)) {
            sources.append({file.fileName(), QString::fromUtf8(file.readAll())});
        }
    }
    return sources;
}

// Depth-first, each child followed by its own descendants; the starting item itself is not
// included.
QList<QQuickItem*> descendants(QQuickItem* item) {
    QList<QQuickItem*> all;
    for (QQuickItem* child : item->childItems()) {
        all.append(child);
        all.append(descendants(child));
    }
    return all;
}

// An item counts as shown only if it and every ancestor are visible with opacity above zero; a
// parent at opacity 0 hides a child whose own opacity is 1.
bool effectivelyVisible(QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() <= 0) {
            return false;
        }
    }
    return true;
}

template <typename Test>
int count(const QImage& image, const QRect& area, Test test) {
    int n = 0;
    // The area is clipped to the image first, so a rectangle grown past the image edge is safe;
    // the loops are inclusive because a QRect's right and bottom are inclusive.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            n += test(QColor(image.pixel(x, y))) ? 1 : 0;
        }
    }
    return n;
}

bool brandish(const QColor& c) {
    // Saturation and value are both on a 0–255 scale; whites and greys fail on saturation and dark
    // pixels fail on value, so only bright, strong colours count.
    return c.saturation() > 120 && c.value() > 120;
}

}  // namespace

// The shared components drawn off screen at fixed states, checked for layout facts; the
// pictures are kept for review.
class TestComponents : public QObject {
    Q_OBJECT

private:
    // Kept ticking, so that only the test moves time: a driver that stops between animations
    // starts the next ones from a clock of its own.
    ManualAnimationDriver m_animations{true};
    QQuickView* m_view = nullptr;
    QQuickItem* m_root = nullptr;

    // Posted events (deferred calls, animation starts) run, then one frame passes.
    void frame(int ms = 16) {
        // The first pass runs posted events so that animations started by them are registered
        // before the clock moves; the second applies what the tick changed.
        QCoreApplication::processEvents();
        m_animations.advanceBy(ms);
        QCoreApplication::processEvents();
    }
    void advance(int ms) {
        // Steps in whole 16 ms frames, rounding up: advance(100) runs 7 frames (112 ms) and
        // advance(1200) runs 75.
        for (int t = 0; t < ms; t += 16) {
            frame();
        }
    }

    QQuickItem* show(const QByteArray& body, QSize size) {
        QQmlComponent component(m_view->engine());
        // The snippet gets the three imports prepended; the qrc URL is what errors report and what
        // relative paths resolve against.
        component.setData("import QtQuick\nimport QtQuick.Layouts\nimport Voxlin.Ui\n" + body,
                          QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        // create returns null when the snippet fails to compile; the errors are printed and the
        // caller's QVERIFY on the result fails.
        m_root = qobject_cast<QQuickItem*>(component.create());
        if (!m_root) {
            qWarning() << component.errors();
            return nullptr;
        }
        // Only a visual parent is set, with no QObject parent, so cleanup must delete m_root
        // itself.
        m_root->setParentItem(m_view->contentItem());
        m_view->resize(size);
        m_root->setSize(size);
        QCoreApplication::processEvents();
        return m_root;
    }

    QQuickItem* find(const QString& name) const {
        // findChild searches QObject children recursively and never matches the root itself.
        return m_root ? m_root->findChild<QQuickItem*>(name) : nullptr;
    }

    QImage grab(const QString& name) {
        QImage image = m_view->grabWindow();
        // The directory is created on every grab; a failed save goes unreported and does not
        // affect the returned image.
        QDir().mkpath(QStringLiteral(VOXLIN_ARTEFACTS));
        image.save(QStringLiteral(VOXLIN_ARTEFACTS "/%1.png").arg(name));
        return image;
    }

    Motion* motion() {
        // The type id is looked up on each call; the singleton belongs to this test's engine, so a
        // setting made through it ends with the view.
        return m_view->engine()->singletonInstance<Motion*>(
            qmlTypeId("Voxlin.Motion", 1, 0, "Motion"));
    }

    // Every shown text is whole: not elided, not wider than its box unless it wraps, and
    // inside the window.
    void verifyTextsFit() {
        const QRectF window(QPointF(0, 0), m_view->size());
        // Walks everything under the content item, including the keep-alive ticker, and skips
        // hidden and empty texts.
        for (QQuickItem* item : descendants(m_view->contentItem())) {
            if (!item->inherits("QQuickText") || !effectivelyVisible(item) ||
                item->property("text").toString().isEmpty()) {
                continue;
            }
            const QString text = item->property("text").toString();
            QVERIFY2(!item->property("truncated").toBool(), qPrintable(text));
            // A wrapMode of 0 is Text.NoWrap; wrapping texts may have an implicit width above
            // their box, because the box decides where lines break.
            const bool wraps = item->property("wrapMode").toInt() != 0;
            // Half a point of slack absorbs fractional text widths.
            QVERIFY2(wraps || item->implicitWidth() <= item->width() + 0.5,
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(text)
                                    .arg(item->implicitWidth())
                                    .arg(item->width())));
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // The window is widened by half a point on each side for the same rounding.
            QVERIFY2(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box),
                     qPrintable(text + QStringLiteral(" outside the window")));
        }
    }

private slots:
    void initTestCase() {
        // Types are registered and the driver is installed once, before any view exists.
        registerQmlTypes();
        m_animations.install();
    }

    void init() {
        // A new view, and so a new engine, for every test: settings such as reduced motion do not
        // carry over between tests.
        m_view = new QQuickView;
        // The offscreen platform has no alpha.
        m_view->setColor(Qt::white);
        m_view->resize(200, 200);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        // While only pauses run, Qt waits for them on a real timer instead of the driver; one
        // endless animation keeps the driver in charge.
        QQmlComponent keepAlive(m_view->engine());
        keepAlive.setData(
            "import QtQuick\nItem { NumberAnimation on x { from: 0; to: 1; "
            "duration: 1000; loops: Animation.Infinite } }",
            QUrl(QStringLiteral("qrc:/test/KeepAlive.qml")));
        auto* ticker = qobject_cast<QQuickItem*>(keepAlive.create());
        QVERIFY(ticker);
        ticker->setParentItem(m_view->contentItem());
        // Giving the ticker the view as QObject parent makes deleting the view delete it too.
        ticker->setParent(m_view);
    }

    void cleanup() {
        // m_root has no QObject parent, so it is deleted explicitly, before the view and its
        // engine go.
        delete m_root;
        m_root = nullptr;
        delete m_view;
    }

    void everySymbolHasAGlyph() {
        QQmlComponent component(m_view->engine());
        // A small object that imports the symbol table as S and exposes its keys and the glyph
        // lookup to C++.
        component.setData(
            "import QtQuick\nimport "
            "\"qrc:/qt-project.org/imports/Voxlin/Ui/components/Symbols.js\" as S\n"
            "QtObject { property var names: Object.keys(S.glyphs); "
            "function glyph(n) { return S.glyph(n) } }",
            QUrl(QStringLiteral("qrc:/test/Symbols.qml")));
        std::unique_ptr<QObject> table(component.create());
        QVERIFY2(table, qPrintable(component.errorString()));
        const QStringList names = table->property("names").toStringList();
        // Every symbol name written in a view is in the table.
        const QRegularExpression literal(
            QStringLiteral(R"re((?:symbol|icon|name)\s*:\s*"([a-z]+(?:\.[a-z0-9]+)*)")re"));
        int used = 0;
        for (const auto& [fileName, text] : viewSources()) {
            for (const auto& match : literal.globalMatch(text)) {
                const QString name = match.captured(1);
                // Plain words after "name:" are other things' names unless the table knows them.
                if (match.captured(0).startsWith(QLatin1String("name")) &&
                    !name.contains(QLatin1Char('.')) && !names.contains(name)) {
                    continue;
                }
                QVERIFY2(names.contains(name), qPrintable(fileName + QStringLiteral(": ") + name));
                ++used;
            }
        }
        // Guards against the pattern silently matching nothing.
        QVERIFY(used > 0);
        const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Material Icons")));
        // fromFont falls back to another family when the icon font is missing, so the family name
        // is checked before any glyph is tested.
        QCOMPARE(font.familyName(), QStringLiteral("Material Icons"));
        for (const QString& name : names) {
            QVariant glyph;
            QMetaObject::invokeMethod(table.get(), "glyph", Q_RETURN_ARG(QVariant, glyph),
                                      Q_ARG(QVariant, name));
            const QString text = glyph.toString();
            // The first code point of each glyph string must be present in the icon font.
            QVERIFY2(!text.isEmpty() && font.supportsCharacter(text.toUcs4().value(0)),
                     qPrintable(name));
        }
    }

    // The views are drawn by the software renderer, which has no shader effects: such an
    // effect draws nothing and loads the shader compiler into the program all the same.
    void viewsUseNoShaderEffects() {
        const QRegularExpression effect(
            QStringLiteral(R"re(ShaderEffect|GraphicalEffects|MultiEffect|layer\.effect)re"));
        for (const auto& [fileName, text] : viewSources()) {
            // Only the first match in a file is reported.
            const auto found = effect.match(text);
            QVERIFY2(!found.hasMatch(),
                     qPrintable(fileName + QStringLiteral(": ") + found.captured()));
        }
    }

    void pageWithSectionsAndRows() {
        QVERIFY(show(R"(
StaggerRoot {
    Page {
        title: "Dictation"
        subtitle: "How you talk to Voxlin."
        accessory: PillPicker {
            objectName: "picker"
            options: [{ value: "a", label: "Cleanup" }, { value: "b", label: "Prompt" }]
            selection: "a"
        }
        SettingsSection {
            objectName: "section"
            title: "Hotkey"
            footer: "Voxlin listens only while you hold the key, and types where your cursor is."
            SettingRow {
                objectName: "row"
                icon: "option"; color: Theme.grey
                title: "Hold to talk"
                subtitle: "Hold Alt by itself, speak, then let go to insert the text."
                Keycap { symbol: "Alt"; label: "Left" }
            }
            RowDivider { inset: 52 }
            SettingRow {
                icon: "speaker.wave.2.fill"; color: Theme.pink
                title: "Sounds"
                subtitle: "A soft sound when recording starts and stops."
                BrandSwitch { checked: true; label: "Sounds" }
            }
        }
        SettingsSection {
            title: "Account"
            SettingRow {
                icon: "power"; color: Theme.green
                title: "Open at login"
                SecondaryButton { text: "Remove"; destructive: true }
            }
        }
    }
})",
                     QSize(940, 680)));
        // 1200 ms lets every section's entrance finish before anything is measured.
        advance(1200);
        const QImage image = grab(QStringLiteral("page"));
        verifyTextsFit();

        QQuickItem* section = find(QStringLiteral("section"));
        QVERIFY(section);
        const QRectF box =
            section->mapRectToScene(QRectF(0, 0, section->width(), section->height()));
        // Centred column of at most 720 points with 36 points of padding on each side.
        QCOMPARE(box.width(), 720.0 - 72);
        // (940 − 720) / 2 = 110 of margin, plus 36 of padding, puts the left edge at 146 with a
        // width of 648.
        QCOMPARE(box.left(), (940 - 720) / 2 + 36.0);
        QVERIFY(box.top() > 30 + 26);
        // The section's element has arrived: opaque and in place.
        QCOMPARE(section->parentItem()->opacity(), 1.0);

        QQuickItem* row = find(QStringLiteral("row"));
        QCOMPARE(row->width(), box.width());
        // A row is 22 points taller than its tallest part; the subtitle wraps in two lines here
        // only if it must.
        QVERIFY(row->height() >= 26 + 22);
        // The accessory sits at the trailing end of the header.
        QQuickItem* picker = find(QStringLiteral("picker"));
        const QRectF pickerBox =
            picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->height()));
        // The picker's right edge lines up with the section's within one point, and it sits
        // entirely above the section.
        QVERIFY(qAbs(pickerBox.right() - box.right()) <= 1);
        QVERIFY(pickerBox.bottom() < box.top());
        // The switch's track is on.
        QVERIFY(count(image, box.toRect(), brandish) > 100);
    }

    // A page of four elements; when each first shows, in ms after the root appeared.
    void entranceStartsByPlace() {
        QVERIFY(show(R"(
StaggerRoot {
    Column {
        Staggered { objectName: "p0"; place: 0; Rectangle { implicitWidth: 50; implicitHeight: 20 } }
        Staggered { objectName: "p3"; place: 3; Rectangle { implicitWidth: 50; implicitHeight: 20 } }
        Staggered { objectName: "p7"; place: 7; Rectangle { implicitWidth: 50; implicitHeight: 20 } }
        Staggered { objectName: "p12"; place: 12; Rectangle { implicitWidth: 50; implicitHeight: 20 } }
    }
})",
                     QSize(200, 200)));
        const QStringList names{"p0", "p3", "p7", "p12"};
        QMap<QString, int> started;
        // Opacity is sampled before each 8 ms step, so a start time is recorded to within one
        // step; that step is also the tolerance below.
        for (int t = 0; t <= 600; t += 8) {
            for (const QString& name : names) {
                if (!started.contains(name) && find(name)->opacity() > 0) {
                    started[name] = t;
                }
            }
            frame(8);
        }
        QCOMPARE(started.size(), 4);
        // The element at place 0 must start within the first two frames.
        QVERIFY2(started["p0"] <= 16, qPrintable(QString::number(started["p0"])));
        QVERIFY(qAbs(started["p3"] - started["p0"] - 135) <= 8);
        QVERIFY(qAbs(started["p7"] - started["p0"] - 315) <= 8);
        // Starts follow 45 ms per place: 3 × 45 = 135 and 7 × 45 = 315. Place 12 starts with place
        // 7, so the delay stops growing there.
        QCOMPARE(started["p12"], started["p7"]);
        // Top-level elements rise into place.
        advance(600);
        QCOMPARE(find("p12")->opacity(), 1.0);
        QCOMPARE(find("p12")->scale(), 1.0);
    }

    // A page's gone sections take no place: the sections after them enter as if they were
    // not there, and the spacing closes up around them.
    void goneSectionsTakeNoPlace() {
        QVERIFY(show(R"(
StaggerRoot {
    Page {
        PageSection { shown: false; Rectangle { implicitWidth: 50; implicitHeight: 20 } }
        Rectangle { objectName: "first"; implicitWidth: 50; implicitHeight: 20 }
        PageSection { shown: false; Rectangle { implicitWidth: 50; implicitHeight: 20 } }
        Rectangle { objectName: "second"; implicitWidth: 50; implicitHeight: 20 }
    }
})",
                     QSize(400, 300)));
        const QStringList names{"first", "second"};
        QMap<QString, int> started;
        for (int t = 0; t <= 400; t += 8) {
            for (const QString& name : names) {
                // Plain children are faded through the item that holds them, so the parent's
                // opacity is read.
                if (!started.contains(name) && find(name)->parentItem()->opacity() > 0) {
                    started[name] = t;
                }
            }
            frame(8);
        }
        QCOMPARE(started.size(), 2);
        // Places 1 and 2: 45 and 90 ms after the header.
        QVERIFY2(qAbs(started["first"] - 45) <= 16, qPrintable(QString::number(started["first"])));
        QVERIFY2(qAbs(started["second"] - started["first"] - 45) <= 8,
                 qPrintable(QString::number(started["second"])));
        advance(600);
        const QRectF first = find("first")->mapRectToScene(QRectF(0, 0, 50, 20));
        const QRectF second = find("second")->mapRectToScene(QRectF(0, 0, 50, 20));
        // A gap of 24 is the page spacing; the hidden sections in between add none.
        QCOMPARE(second.top() - first.bottom(), 24.0);
    }

    void entranceMovesOnlyWithoutReducedMotion_data() {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void entranceMovesOnlyWithoutReducedMotion() {
        QFETCH(bool, reduce);
        // Set before show so the entrance reads the setting from its start.
        motion()->setReduceMotion(reduce);
        QVERIFY(show(R"(
StaggerRoot {
    Staggered {
        objectName: "outer"
        place: 1
        Item {
            implicitWidth: 100; implicitHeight: 40
            Staggered { objectName: "inner"; place: 1; Rectangle { implicitWidth: 50; implicitHeight: 20 } }
        }
    }
})",
                     QSize(200, 200)));
        QQuickItem* outer = find(QStringLiteral("outer"));
        QQuickItem* inner = find(QStringLiteral("inner"));
        bool moved = false;
        bool scaled = false;
        bool faded = false;
        for (int t = 0; t < 1000; t += 16) {
            // shift is the element's vertical offset during the entrance; any non-zero value
            // counts as movement.
            moved |= outer->property("shift").toDouble() != 0;
            scaled |= inner->scale() != 1 || outer->scale() != 1;
            // A value strictly between 0 and 1 proves a fade was seen, not just a jump.
            faded |= outer->opacity() > 0 && outer->opacity() < 1;
            frame();
        }
        QVERIFY(faded);
        QCOMPARE(moved, !reduce);
        QCOMPARE(scaled, !reduce);
        QCOMPARE(outer->opacity(), 1.0);
        QCOMPARE(inner->opacity(), 1.0);
        // The nested element's place adds to its parent's.
        QCOMPARE(inner->property("ctxBase").toDouble(), 2.0);
    }

    void elementAddedAfterTheEntranceShowsAtOnce() {
        QVERIFY(show(R"(
StaggerRoot {
    id: root
    Column { id: column }
    function add() {
        return Qt.createQmlObject('import Voxlin.Ui; import QtQuick; Staggered { place: 1; Rectangle { implicitWidth: 40; implicitHeight: 20 } }', column)
    }
})",
                     QSize(200, 200)));
        // The entrance is long over before the element is added.
        advance(1000);
        QVariant added;
        QMetaObject::invokeMethod(m_root, "add", Q_RETURN_ARG(QVariant, added));
        auto* element = added.value<QQuickItem*>();
        QVERIFY(element);
        // One frame after being created, the element is fully opaque and unshifted: it plays no
        // entrance of its own.
        frame();
        QCOMPARE(element->opacity(), 1.0);
        QCOMPARE(element->property("shift").toDouble(), 0.0);
    }

    void leavingPageIsGoneWithinTheHandover() {
        QVERIFY(show(R"(
StaggerRoot {
    Column {
        Repeater {
            model: 8
            Staggered { required property int index; place: index; Rectangle { implicitWidth: 50; implicitHeight: 10 } }
        }
    }
})",
                     QSize(200, 200)));
        advance(1000);
        QList<QQuickItem*> elements;
        for (QQuickItem* item : descendants(m_root)) {
            // staggerNode marks the entrance elements; the root carries it too and is left out.
            if (item->property("staggerNode").toBool() && item != m_root) {
                elements.append(item);
            }
        }
        QCOMPARE(elements.size(), 8);
        m_root->setProperty("leaving", true);
        QMap<QQuickItem*, int> startedLeaving;
        // The leave must play out within 200 ms of setting leaving.
        for (int t = 0; t <= 200; t += 8) {
            frame(8);
            for (QQuickItem* element : elements) {
                // An element has started to leave at the first sample below full opacity.
                if (!startedLeaving.contains(element) && element->opacity() < 1) {
                    startedLeaving[element] = t;
                }
            }
        }
        for (QQuickItem* element : elements) {
            QCOMPARE(element->opacity(), 0.0);
        }
        const auto times = startedLeaving.values();
        // Every element starts leaving within 80 ms of the first (plus one 8 ms sample), even
        // though the same places spread their entrance over 315 ms.
        QVERIFY(*std::max_element(times.begin(), times.end()) -
                    *std::min_element(times.begin(), times.end()) <=
                80 + 8);
    }

    // Our fields' carets blink at the desktop's rate while their field has the focus in a
    // shown window, light up again as the caret moves, and run nothing once it is hidden.
    void caretsBlinkOnlyWhileShown_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("a field of our style") << QByteArray("TextField { objectName: \"field\" }");
        QTest::newRow("a plain input") << QByteArray(
            "TextInput { objectName: \"field\"; width: 150; height: 20; "
            "cursorDelegate: CaretKeeper {} }");
    }

    void caretsBlinkOnlyWhileShown() {
        QFETCH(QByteArray, field);
        // The Controls import is added for the styled TextField row; the plain TextInput row
        // brings its caret in through cursorDelegate.
        QVERIFY(show("import QtQuick.Controls\nItem {\n" + field + "\n}", QSize(200, 60)));
        QQuickItem* input = find(QStringLiteral("field"));
        QVERIFY(input);
        input->forceActiveFocus();
        frame();
        QQuickItem* caret = nullptr;
        for (QQuickItem* child : input->childItems()) {
            // QML types get generated class names such as CaretKeeper_QMLTYPE_n, so the name is
            // matched by prefix.
            if (QByteArray(child->metaObject()->className()).startsWith("CaretKeeper")) {
                caret = child;
            }
        }
        QVERIFY(caret && caret->isVisible());
        // The platform's flash time is a full on-off cycle, so each phase lasts half of it.
        const int half = QGuiApplication::styleHints()->cursorFlashTime() / 2;
        QVERIFY(half > 0);
        QList<double> seen;
        // Only changes are recorded, so one full cycle must read exactly shown, hidden, shown.
        for (int t = 0; t <= 2 * half; t += 16) {
            frame();
            if (seen.isEmpty() || seen.last() != caret->opacity()) {
                seen << caret->opacity();
            }
        }
        QCOMPARE(seen, (QList<double>{1, 0, 1}));

        // Waiting half a cycle plus two frames lands in the hidden phase.
        advance(half + 32);
        QCOMPARE(caret->opacity(), 0.0);
        // Typing moves the caret, which relights it at once.
        QTest::keyClick(m_view, Qt::Key_A);
        frame();
        QCOMPARE(caret->opacity(), 1.0);

        m_view->hide();
        QCoreApplication::processEvents();
        // Joined into one string, so a failure names every animation that is still running.
        QCOMPARE(endlessAnimations(m_root).join("; "), QString());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        // Focus is given again after showing, since blinking needs the field focused in a shown
        // window.
        input->forceActiveFocus();
        frame();
        QVERIFY(!endlessAnimations(m_root).isEmpty());
    }

    void buttonsEnabledAndDisabled() {
        QVERIFY(show(R"(
Column {
    spacing: 12; padding: 12
    PrimaryButton { objectName: "primary"; text: "Continue" }
    PrimaryButton { objectName: "primaryOff"; text: "Continue"; enabled: false }
    SecondaryButton { objectName: "secondary"; text: "Try again" }
    SecondaryButton { objectName: "secondaryOff"; text: "Remove"; destructive: true; enabled: false }
    PrimaryButton { objectName: "wide"; text: "Sign in"; fullWidth: true; width: 176 }
})",
                     QSize(200, 200)));
        advance(300);
        const QImage image = grab(QStringLiteral("buttons"));
        verifyTextsFit();
        // The element's box is grown by 4 on each side and 6 at the bottom so that its shadow is
        // inside the counted area.
        auto area = [this](const char* name) {
            QQuickItem* item = find(QLatin1String(name));
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                .toAlignedRect()
                .adjusted(-4, -4, 4, 6);
        };
        // Label padding: 16 by 7 around semibold 13-point text.
        QQuickItem* primary = find(QStringLiteral("primary"));
        // 13-point text plus 7 above and 7 below gives 27; up to 6 more allows for the line
        // height.
        QVERIFY(primary->height() >= 13 + 14 && primary->height() <= 13 + 14 + 6);
        QVERIFY(count(image, area("primary"), brandish) > 200);
        // Disabled: a light grey capsule, grey text, no brand colour and no coloured shadow.
        QCOMPARE(count(image, area("primaryOff"), brandish), 0);
        // With saturation capped at 40, no tinted shadow or label may appear around the disabled
        // button.
        QCOMPARE(
            count(image, area("primaryOff"), [](const QColor& c) { return c.saturation() > 40; }),
            0);
        // Over 100 pixels darker than 245 show that the grey capsule is drawn at all.
        QVERIFY(count(image, area("primaryOff"),
                      [](const QColor& c) { return qGray(c.rgb()) < 245; }) > 100);
        QCOMPARE(find(QStringLiteral("secondaryOff"))->opacity(), 0.45);
        QCOMPARE(find(QStringLiteral("secondary"))->opacity(), 1.0);
        QCOMPARE(find(QStringLiteral("wide"))->width(), 176.0);
    }

    void clickingPicksAnotherOptionOnly() {
        QVERIFY(show(R"(
PillPicker {
    options: [{ value: 0, label: "Off" }, { value: 1, label: "Cleanup" }, { value: 2, label: "Prompt" }]
    selection: 1
    onSelected: (value) => selection = value
})",
                     QSize(240, 40)));
        // Sized to its content so that its right edge is the last option's edge.
        m_root->setSize(QSizeF(m_root->implicitWidth(), m_root->implicitHeight()));
        advance(100);
        grab(QStringLiteral("picker-before"));
        QSignalSpy selected(m_root, SIGNAL(selected(QVariant)));
        // Relies on the highlight being the picker's second child item.
        QQuickItem* highlight = m_root->childItems().value(1);
        const double before = highlight->x();

        // Click the middle (selected) option: nothing changes.
        QTest::mouseClick(m_view, Qt::LeftButton, {},
                          QPoint(int(before + highlight->width() / 2), 12));
        QCOMPARE(selected.count(), 0);

        // Click the last option: the selection follows and the white capsule glides over.
        QTest::mouseClick(m_view, Qt::LeftButton, {},
                          QPoint(int(m_root->implicitWidth()) - 20, 12));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(m_root->property("selection").toInt(), 2);
        frame();
        frame();
        // Read two frames after the click, while the highlight is still gliding.
        const double midway = highlight->x();
        // Well past the spring's settling time: the glide may begin a frame late.
        advance(1000);
        QVERIFY(midway > before && midway < highlight->x());
        // The highlight's right edge plus a 2-point inset meets the picker's width within half a
        // point.
        QVERIFY2(qAbs(highlight->x() + highlight->width() + 2 - m_root->implicitWidth()) <= 0.5,
                 qPrintable(QStringLiteral("%1 + %2 in %3")
                                .arg(highlight->x())
                                .arg(highlight->width())
                                .arg(m_root->implicitWidth())));
        grab(QStringLiteral("picker-after"));
    }

    void switchOnAndOff_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void switchOnAndOff() {
        QFETCH(bool, checked);
        QVERIFY(show(QByteArray("BrandSwitch { x: 10; y: 10; label: \"Sounds\"; checked: ") +
                         (checked ? "true" : "false") + " }",
                     QSize(60, 43)));
        // The switch's natural size is 40 × 23; the window leaves a 10-point margin around it.
        QCOMPARE(QSizeF(m_root->implicitWidth(), m_root->implicitHeight()), QSizeF(40, 23));
        m_root->setSize(QSizeF(40, 23));
        advance(600);
        const QImage image =
            grab(checked ? QStringLiteral("switch-on") : QStringLiteral("switch-off"));
        const int coloured = count(image, QRect(10, 10, 40, 23), brandish);
        QCOMPARE(coloured > 100, checked);
        // The white knob sits at the trailing end when on, the leading end when off.
        const int whiteLeft = count(image, QRect(13, 14, 15, 15),
                                    [](const QColor& c) { return qGray(c.rgb()) > 245; });
        const int whiteRight = count(image, QRect(32, 14, 15, 15),
                                     [](const QColor& c) { return qGray(c.rgb()) > 245; });
        QCOMPARE(whiteRight > whiteLeft, checked);

        QSignalSpy toggled(m_root, SIGNAL(toggled(bool)));
        // (30, 21) is the centre of the switch placed at (10, 10): 10 + 20 and 10 + 11.
        QTest::mouseClick(m_view, Qt::LeftButton, {}, QPoint(30, 21));
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.first().first().toBool(), !checked);
        // The owner decides: the switch has not changed itself.
        QCOMPARE(m_root->property("checked").toBool(), checked);
    }

    void calloutsAndKeycaps() {
        QVERIFY(show(R"(
Column {
    spacing: 12; padding: 12; width: 500
    Callout {
        objectName: "callout"
        width: 476
        icon: "exclamationmark.triangle.fill"; color: Theme.red
        title: "Something went wrong"
        message: "The service did not answer. Check your connection and try again in a moment, please."
        SecondaryButton { text: "Try again" }
    }
    Callout { width: 476; icon: "tray.full"; color: Theme.accent; title: "1 recording is waiting" }
    Row {
        spacing: 6
        Keycap { objectName: "alt"; symbol: "Alt"; label: "Left" }
        Keycap { objectName: "narrow"; symbol: "1" }
        Keycap { symbol: "Ctrl" }
    }
})",
                     QSize(500, 260)));
        advance(100);
        grab(QStringLiteral("callouts-keycaps"));
        verifyTextsFit();
        QQuickItem* narrow = find(QStringLiteral("narrow"));
        // A one-character keycap keeps its minimum size of 24 × 22, while "Alt" with a label grows
        // wider.
        QCOMPARE(narrow->width(), 24.0);
        QCOMPARE(narrow->height(), 22.0);
        QVERIFY(find(QStringLiteral("alt"))->width() > 24);
        // The trailing button and the wrapped message share the row; the message wraps
        // instead of running under the button.
        QQuickItem* callout = find(QStringLiteral("callout"));
        // Taller than 13 + 28 + 20 = 61, which requires the message to wrap to more lines.
        QVERIFY(callout->height() > 13 + 2 * 14 + 20);
    }

    void demoPillListeningAndWorking() {
        QVERIFY(show(R"(
Item {
    property alias pill: pill
    DemoPill { id: pill; objectName: "pill"; x: 20; y: 20; text: "Polishing…" }
})",
                     QSize(200, 70)));
        QQuickItem* pill = find(QStringLiteral("pill"));
        advance(200);
        const QImage listening = grab(QStringLiteral("demo-listening"));
        const QRect capsule =
            pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height())).toAlignedRect();
        // More than 20 reddish pixels show the capsule's listening colour.
        QVERIFY(count(listening, capsule, [](const QColor& c) {
                    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
                }) > 20);
        // Nine bars between 4 and 20 points high, moving with time.
        QList<QQuickItem*> bars;
        for (QQuickItem* item : descendants(pill)) {
            // The level bars are the only descendants exactly 3 points wide.
            if (item->width() == 3) {
                bars.append(item);
            }
        }
        QCOMPARE(bars.size(), 9);
        QList<double> heights;
        for (QQuickItem* bar : bars) {
            QVERIFY(bar->height() >= 4 && bar->height() <= 20);
            heights.append(bar->height());
        }
        advance(100);
        QList<double> later;
        for (QQuickItem* bar : bars) {
            later.append(bar->height());
        }
        // After 100 ms at least one bar's height has changed.
        QVERIFY(later != heights);

        pill->setProperty("phase", QStringLiteral("working"));
        advance(800);
        const QImage working = grab(QStringLiteral("demo-working"));
        const QRect after =
            pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height())).toAlignedRect();
        // Once working, no reddish pixels remain, and more than 20 light pixels must be present.
        QCOMPARE(count(working, after,
                       [](const QColor& c) {
                           return c.red() > 150 && c.green() < 110 && c.blue() < 110;
                       }),
                 0);
        QVERIFY(count(working, after, [](const QColor& c) { return qGray(c.rgb()) > 200; }) > 20);
        verifyTextsFit();
        // The bars stand still outside listening.
        QList<double> still;
        for (QQuickItem* bar : bars) {
            still.append(bar->height());
        }
        advance(100);
        for (int i = 0; i < bars.size(); ++i) {
            // Every bar keeps the height it had 100 ms earlier.
            QCOMPARE(bars[i]->height(), still[i]);
        }
    }

    void flowLayoutPlacesChildren() {
        QVERIFY(show(R"(
FlowLayout {
    spacing: 7
    width: 200
    Rectangle { objectName: "a"; implicitWidth: 100; implicitHeight: 20; color: "red" }
    Rectangle { objectName: "b"; implicitWidth: 93; implicitHeight: 20; color: "green" }
    Rectangle { objectName: "c"; implicitWidth: 30; implicitHeight: 10; color: "blue" }
    Rectangle { visible: false; implicitWidth: 300; implicitHeight: 300 }
})",
                     QSize(200, 80)));
        m_root->setWidth(200);
        // Grabbing runs the pending layout pass.
        m_view->grabWindow();
        // 100 + 7 + 93 = 200 fills the row exactly, so b sits at x 107. c cannot fit and wraps to
        // y 20 + 7 = 27. The height is 27 + 10 = 37, and the hidden child takes no space.
        QCOMPARE(find("b")->position(), QPointF(107, 0));
        QCOMPARE(find("c")->position(), QPointF(0, 27));
        QCOMPARE(m_root->implicitHeight(), 37.0);
        // A child growing reflows the rows.
        find("a")->setImplicitWidth(120);
        m_view->grabWindow();
        // Now 120 + 7 + 93 = 220 > 200, so b wraps to (0, 27). c follows at x 93 + 7 = 100 and is
        // centred in the 20-high row: 27 + (20 − 10) / 2 = 32. The height is 27 + 20 = 47.
        QCOMPARE(find("b")->position(), QPointF(0, 27));
        QCOMPARE(find("c")->position(), QPointF(100, 32));
        QCOMPARE(m_root->implicitHeight(), 47.0);
    }
};

// Needs a full GUI application for the views, windows and fonts.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"
