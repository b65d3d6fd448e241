/*
 * Checks that each typed reader of AXAttributes gives a value only when the stored attribute has
 * that reader's type, and reads anything else as unavailable. Every row stores one sample under a
 * plain attribute and returns it from a parameterized one. It then lists which readers answered.
 */
#include <QTest>

#include "platform/sim/SimAccessibility.h"
#include "selection/AXAttributes.h"

namespace {

// Stored values by name (a variant cannot be a test column).
std::optional<AXValue> valueNamed(const QString& name) {
    // Built once and reused on every call, so every row sees the same element and values.
    static const AXElement element = SimAccessibility::node();
    static const QHash<QString, AXValue> values{
        {"element", element},
        {"null element", AXElement()},
        {"element list", QList<AXElement>{element}},
        {"address as text", QString("https://example.com/a")},
        {"empty text", QString()},
        {"text that is no address", QString("http://[")},
        {"address", QUrl("https://example.com/a")},
        {"integer", qint64(0)},
        {"flag", true},
        {"range", AXRange{1, 2}},
        {"point", QPointF(1, 2)},
        {"size", QSizeF(1, 2)},
        {"rectangle", QRectF(1, 2, 3, 4)},
        {"opaque", AXOpaque{1}},
    };
    // Tags with no entry, such as "absent", give nullopt, so no attribute is set for that row.
    if (!values.contains(name)) {
        return std::nullopt;
    }
    return values.value(name);
}

}  // namespace

// Callers rely on a value of another type reading as unavailable, never as a wrong value.
class AXAttributesTest : public QObject {
    Q_OBJECT
private slots:
    void eachReadTakesOnlyItsOwnType_data() {
        QTest::addColumn<QStringList>("answered");

        QTest::newRow("absent") << QStringList{};
        QTest::newRow("element") << QStringList{"element"};
        // A null element is read by no reader, not even element().
        QTest::newRow("null element") << QStringList{};
        QTest::newRow("element list") << QStringList{"elements"};
        // Text that parses as an address is answered by both string() and urlOrString(); empty
        // text and text that does not parse only by string().
        QTest::newRow("address as text") << QStringList{"string", "urlOrString"};
        QTest::newRow("empty text") << QStringList{"string"};
        QTest::newRow("text that is no address") << QStringList{"string"};
        QTest::newRow("address") << QStringList{"urlOrString"};
        QTest::newRow("integer") << QStringList{"integer"};
        // No reader takes a flag, so it reads as unavailable to all of them.
        QTest::newRow("flag") << QStringList{};
        QTest::newRow("range") << QStringList{"range"};
        QTest::newRow("point") << QStringList{"point"};
        QTest::newRow("size") << QStringList{"size"};
        // Both the plain and the parameterized rectangle readers take a rectangle.
        QTest::newRow("rectangle") << QStringList{"rect", "parameterizedRect"};
        QTest::newRow("opaque") << QStringList{"opaque"};
    }
    void eachReadTakesOnlyItsOwnType() {
        QFETCH(QStringList, answered);
        const auto stored = valueNamed(QTest::currentDataTag());

        SimAccessibility accessibility;
        AXAttributes ax(accessibility);
        // A fresh node for each row, so the attributes set here do not carry over.
        auto node = SimAccessibility::node();
        if (stored) {
            node->set("A", *stored);
        }
        // Ignores the parameter and hands back the stored value, or nullopt for "absent", so
        // parameterizedRect is tested on the same types.
        node->parameterized["P"] = [stored](const AXValue&) {
            return stored;
        };

        QStringList got;
        const AXElement of = node;
        if (ax.element(of, "A"))
            got << "element";
        if (ax.elements(of, "A"))
            got << "elements";
        if (ax.string(of, "A"))
            got << "string";
        if (ax.urlOrString(of, "A"))
            got << "urlOrString";
        if (ax.integer(of, "A"))
            got << "integer";
        if (ax.range(of, "A"))
            got << "range";
        if (ax.point(of, "A"))
            got << "point";
        if (ax.size(of, "A"))
            got << "size";
        if (ax.rect(of, "A"))
            got << "rect";
        if (ax.opaque(of, "A"))
            got << "opaque";
        if (ax.parameterizedRect(of, "P", AXRange{0, 1}))
            got << "parameterizedRect";
        QCOMPARE(got, answered);
    }

    // Text read through urlOrString() equals the QUrl parsed from the same text, query included.
    void textAddressParsesAsTheSameAddress() {
        SimAccessibility accessibility;
        auto node = SimAccessibility::node();
        node->set("AXURL", QString("https://example.com/path?q=1"));
        QCOMPARE(AXAttributes(accessibility).urlOrString(node, "AXURL"),
                 std::optional<QUrl>(QUrl("https://example.com/path?q=1")));
    }
};

QTEST_GUILESS_MAIN(AXAttributesTest)
#include "tst_axattributes.moc"
