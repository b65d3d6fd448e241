#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTest>
#include <utility>

#include "OffscreenPage.h"
#include "PageModels.h"
#include "TextContrast.h"

namespace {

// A dark desktop's palette: light ink on dark faces, as a dark theme hands every application.
QPalette darkPalette() {
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x2b, 0x2b, 0x2b));
    const QColor ink(0xee, 0xee, 0xee);
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ToolTipText, ink);
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Dark, QColor(0x19, 0x19, 0x19));
    palette.setColor(QPalette::Shadow, Qt::black);
    return palette;
}

// Gives the window's controls the palette, as a dark desktop theme does through Qt's platform
// theme, which an off-screen test cannot set.
void paint(QQuickWindow& window, const QPalette& palette) {
    auto* target = window.property("palette").value<QObject*>();
    QVERIFY(target);
    const std::pair<const char*, QPalette::ColorRole> roles[] = {
        {"window", QPalette::Window},
        {"windowText", QPalette::WindowText},
        {"base", QPalette::Base},
        {"alternateBase", QPalette::AlternateBase},
        {"text", QPalette::Text},
        {"button", QPalette::Button},
        {"buttonText", QPalette::ButtonText},
        {"brightText", QPalette::BrightText},
        {"toolTipBase", QPalette::ToolTipBase},
        {"toolTipText", QPalette::ToolTipText},
        {"placeholderText", QPalette::PlaceholderText},
        {"highlight", QPalette::Highlight},
        {"highlightedText", QPalette::HighlightedText},
        {"light", QPalette::Light},
        {"midlight", QPalette::Midlight},
        {"mid", QPalette::Mid},
        {"dark", QPalette::Dark},
        {"shadow", QPalette::Shadow},
    };
    for (const auto& [name, role] : roles) {
        QVERIFY2(target->setProperty(name, palette.color(role)), name);
    }
}

// Ink in the colour of its background measures 1. Text stands at least 3:1 from what is under
// it; the theme's quietest ink (placeholders, the "+" between keys) and symbols on their tiles
// are lighter by design, but still well clear of their background.
constexpr double textContrast = 3.0;
constexpr double quietContrast = 1.5;

// The minimum for each text of the page, from the theme the views draw with.
std::function<double(const TextContrast::Text&)> minimumContrast(QQmlEngine& engine) {
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Voxlin.Ui\nQtObject {"
        " property color quiet: Theme.tertiary;"
        " property string icons: Theme.iconFamily }",
        QUrl());
    std::unique_ptr<QObject> theme(component.create());
    const QColor quiet = theme ? theme->property("quiet").value<QColor>() : QColor();
    const QString icons = theme ? theme->property("icons").toString() : QString();
    return [quiet, icons](const TextContrast::Text& text) {
        const bool symbol = text.item->property("font").value<QFont>().family() == icons;
        return symbol || text.ink.rgba() == quiet.rgba() ? quietContrast : textContrast;
    };
}

}  // namespace

// The pages on a desktop with a dark palette: the window keeps its own light look, so every
// text reads against what is drawn behind it, the stock controls' included.
class TestDarkPalette : public QObject {
    Q_OBJECT

private:
    ManualAnimationDriver m_animations;
    std::unique_ptr<PageModels> m_models;
    std::unique_ptr<OffscreenPage> m_page;

    void show(const QString& page, const QString& setup) {
        QObject* model = m_models->of(page);
        QVERIFY(model);
        m_page = std::make_unique<OffscreenPage>(
            page, model, QSize(760, 1100), [](QQuickView& view) { paint(view, darkPalette()); });
        QVERIFY2(m_page->errors().isEmpty(), qPrintable(m_page->errors()));
        QVERIFY(QTest::qWaitForWindowExposed(&m_page->view()));
        if (!setup.isEmpty()) {
            QQmlExpression expression(m_page->view().engine()->rootContext(), model, setup);
            expression.evaluate();
            QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
        }
        m_page->run(m_animations, 1500);
    }

private slots:
    void initTestCase() {
        // Before any view loads, as a dark desktop's palette is there from the start.
        QGuiApplication::setPalette(darkPalette());
        registerQmlTypes();
        m_animations.install();
    }

    void init() { m_models = std::make_unique<PageModels>(); }

    void cleanup() {
        m_page.reset();
        m_models.reset();
    }

    void everyTextReads_data() {
        PageModels::addPageRows();
        QTest::newRow("vocabulary, empty field") << "VocabularyPage" << QString();
    }

    void everyTextReads() {
        QFETCH(QString, page);
        QFETCH(QString, setup);
        show(page, setup);
        m_page->render(m_animations, QStringLiteral("dark-%1").arg(QTest::currentDataTag()));
        const QStringList faults =
            TextContrast::faults(m_page->view(), m_page->view().contentItem(),
                                 minimumContrast(*m_page->view().engine()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The open list draws on a popup of its own, over the page.
    void languageListReads() {
        show(QStringLiteral("DictationPage"), QString());
        QQuickItem* picker = m_page->find(QStringLiteral("languagePicker"));
        QVERIFY(picker);
        auto* popup = picker->property("popup").value<QObject*>();
        QVERIFY(popup);
        QVERIFY(QMetaObject::invokeMethod(popup, "open"));
        m_page->run(m_animations, 1000);
        QVERIFY(popup->property("opened").toBool());
        m_page->render(m_animations, QStringLiteral("dark-language-list"));
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        QVERIFY(list && list->parentItem());
        const QStringList faults = TextContrast::faults(m_page->view(), list->parentItem(),
                                                        minimumContrast(*m_page->view().engine()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestDarkPalette)
#include "tst_darkpalette.moc"
