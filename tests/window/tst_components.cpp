#include <QAnimationDriver>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRawFont>
#include <QSignalSpy>
#include <QtTest>

#include "window/QmlTypes.h"
#include "window/models/Motion.h"

namespace {

// Drives QML animations on a clock the test moves.
class ManualAnimationDriver : public QAnimationDriver {
public:
    void advanceBy(qint64 ms) {
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

QList<QQuickItem*> descendants(QQuickItem* item) {
    QList<QQuickItem*> all;
    for (QQuickItem* child : item->childItems()) {
        all.append(child);
        all.append(descendants(child));
    }
    return all;
}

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
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            n += test(QColor(image.pixel(x, y))) ? 1 : 0;
        }
    }
    return n;
}

bool brandish(const QColor& c) {
    return c.saturation() > 120 && c.value() > 120;
}

}  // namespace

// The shared components drawn off screen at fixed states, checked for layout facts; the
// pictures are kept for review.
class TestComponents : public QObject {
    Q_OBJECT

private:
    ManualAnimationDriver m_animations;
    QQuickView* m_view = nullptr;
    QQuickItem* m_root = nullptr;

    // Posted events (deferred calls, animation starts) run, then one frame passes.
    void frame(int ms = 16) {
        QCoreApplication::processEvents();
        m_animations.advanceBy(ms);
        QCoreApplication::processEvents();
    }
    void advance(int ms) {
        for (int t = 0; t < ms; t += 16) {
            frame();
        }
    }

    QQuickItem* show(const QByteArray& body, QSize size) {
        QQmlComponent component(m_view->engine());
        component.setData("import QtQuick\nimport QtQuick.Layouts\nimport Voxlin.Ui\n" + body,
                          QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        m_root = qobject_cast<QQuickItem*>(component.create());
        if (!m_root) {
            qWarning() << component.errors();
            return nullptr;
        }
        m_root->setParentItem(m_view->contentItem());
        m_view->resize(size);
        m_root->setSize(size);
        frame();
        return m_root;
    }

    QQuickItem* find(const QString& name) const {
        return m_root ? m_root->findChild<QQuickItem*>(name) : nullptr;
    }

    QImage grab(const QString& name) {
        QImage image = m_view->grabWindow();
        QDir().mkpath(QStringLiteral(VOXLIN_ARTEFACTS));
        image.save(QStringLiteral(VOXLIN_ARTEFACTS "/%1.png").arg(name));
        return image;
    }

    Motion* motion() {
        return m_view->engine()->singletonInstance<Motion*>(qmlTypeId("Voxlin.Motion", 1, 0, "Motion"));
    }

    // Every shown text is whole: not elided, not wider than its box unless it wraps, and
    // inside the window.
    void verifyTextsFit() {
        const QRectF window(QPointF(0, 0), m_view->size());
        for (QQuickItem* item : descendants(m_view->contentItem())) {
            if (!item->inherits("QQuickText") || !effectivelyVisible(item) ||
                item->property("text").toString().isEmpty()) {
                continue;
            }
            const QString text = item->property("text").toString();
            QVERIFY2(!item->property("truncated").toBool(), qPrintable(text));
            const bool wraps = item->property("wrapMode").toInt() != 0;
            QVERIFY2(wraps || item->implicitWidth() <= item->width() + 0.5,
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(text)
                                    .arg(item->implicitWidth())
                                    .arg(item->width())));
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box),
                     qPrintable(text + QStringLiteral(" outside the window")));
        }
    }

private slots:
    void initTestCase() {
        registerQmlTypes();
        m_animations.install();
    }

    void init() {
        m_view = new QQuickView;
        // The offscreen platform has no alpha.
        m_view->setColor(Qt::white);
        m_view->resize(200, 200);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanup() {
        delete m_root;
        m_root = nullptr;
        delete m_view;
    }

    void everySymbolHasAGlyph() {
        QQmlComponent component(m_view->engine());
        component.setData(
            "import QtQuick\nimport \"qrc:/voxlin/window/components/Symbols.js\" as S\n"
            "QtObject { property var names: Object.keys(S.glyphs); "
            "function glyph(n) { return S.glyph(n) } }",
            QUrl(QStringLiteral("qrc:/test/Symbols.qml")));
        std::unique_ptr<QObject> table(component.create());
        QVERIFY2(table, qPrintable(component.errorString()));
        const QStringList names = table->property("names").toStringList();
        // The names the views use, one of each kind, are in the table.
        for (const char* name : {"mic.fill", "wand.and.stars", "sparkles", "house.fill",
                                 "exclamationmark.triangle.fill", "xmark"}) {
            QVERIFY2(names.contains(QLatin1String(name)), name);
        }
        const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Material Icons")));
        QCOMPARE(font.familyName(), QStringLiteral("Material Icons"));
        for (const QString& name : names) {
            QVariant glyph;
            QMetaObject::invokeMethod(table.get(), "glyph", Q_RETURN_ARG(QVariant, glyph),
                                      Q_ARG(QVariant, name));
            const QString text = glyph.toString();
            QVERIFY2(!text.isEmpty() && font.supportsCharacter(text.toUcs4().value(0)),
                     qPrintable(name));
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
        advance(1200);
        const QImage image = grab(QStringLiteral("page"));
        verifyTextsFit();

        QQuickItem* section = find(QStringLiteral("section"));
        QVERIFY(section);
        const QRectF box =
            section->mapRectToScene(QRectF(0, 0, section->width(), section->height()));
        // Centred column of at most 720 points with 36 points of padding on each side.
        QCOMPARE(box.width(), 720.0 - 72);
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
        QVERIFY(qAbs(pickerBox.right() - box.right()) <= 1);
        QVERIFY(pickerBox.bottom() < box.top());
        // The switch's track is on.
        QVERIFY(count(image, box.toRect(), brandish) > 100);
    }
};

QTEST_MAIN(TestComponents)
#include "tst_components.moc"
