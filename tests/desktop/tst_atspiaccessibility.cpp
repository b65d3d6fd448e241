// The accessibility interface against real applications on the session's accessibility bus:
// mousepad (GTK, with the Collection interface) and a small Qt window (without it).
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <csignal>

#include "DesktopApps.h"
#include "HelperProcess.h"
#include "platform/linux/AtspiAccessibility.h"

namespace {

// The first line is 24 characters, at offsets 0 to 23, and the newline is offset 24. "world" takes
// offsets 41 to 45.
const QString text = QStringLiteral("First line of the sample\nHello dictation world");
// This is 46, and it is also the caret offset after the end of the text.
const qint64 length = text.size();

// Returns the attribute only if it is present and holds a T. A value of another type reads as
// absent, so callers cannot tell the two cases apart.
template <typename T>
std::optional<T> read(Accessibility& ax, const AXElement& element, const QString& attribute) {
    const auto value = ax.copyAttribute(element, attribute);
    if (!value || !std::holds_alternative<T>(*value)) {
        return std::nullopt;
    }
    return std::get<T>(*value);
}

// Texts and ranges as strings, so that a failed comparison shows what was read.
QString string(Accessibility& ax, const AXElement& element, const QString& attribute) {
    // This placeholder makes a failed QCOMPARE show that nothing was read rather than an empty
    // string.
    return read<QString>(ax, element, attribute).value_or(QStringLiteral("<unavailable>"));
}

// Formats the selection as "location+length", so a caret at the end of the sample reads "46+0".
QString range(Accessibility& ax, const AXElement& element) {
    const auto value = read<AXRange>(ax, element, QStringLiteral("AXSelectedTextRange"));
    return value ? QStringLiteral("%1+%2").arg(value->location).arg(value->length)
                 : QStringLiteral("<unavailable>");
}

// Builds the expected string in the same format as the other overload, so that both sides of a
// comparison match character for character.
QString range(qint64 location, qint64 length) {
    return QStringLiteral("%1+%2").arg(location).arg(length);
}

}  // namespace

class TestAtspiAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsTheFocusedText_data();
    void readsTheFocusedText();
    void followsTheCaretAndSelection_data();
    void followsTheCaretAndSelection();
    void frozenApplicationTimesOut();
    void ownProcessAnswersNothing();
    void manualAccessibilitySwitchesTheBusOn();

private:
    HelperProcess* launch(DesktopApps& apps, const QString& target);
    AXElement focusedElement(const AXElement& application);
    static bool key(const QString& keys);
    static std::optional<QByteArray> dbusSend(const QStringList& arguments);

    AtspiAccessibility m_ax{[] {
        return true;
    }};
};

void TestAtspiAccessibility::initTestCase() {
    QVERIFY2(m_ax.isConnected(), "no accessibility bus: run inside tests/desktop/session.sh");
}

// Starts the target on the sample text and gives its window the focus; null on failure.
HelperProcess* TestAtspiAccessibility::launch(DesktopApps& apps, const QString& target) {
    HelperProcess* app = nullptr;
    if (target == QLatin1String("mousepad")) {
        const QString path = apps.scratchPath(QStringLiteral("sample.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            return nullptr;
        }
        file.close();
        app = apps.startHelper(QStringLiteral("mousepad"),
                               {QStringLiteral("--disable-server"), path});
    } else {
        // Qt exports its tree only when told so at start (the session says so).
        app = apps.startHelper(QStringLiteral(VOXLIN_ATSPITARGET), {text});
    }
    // Waits for windows owned by the helper's pid and takes the first one. 0 stands for none
    // found.
    const QList<quint64> windows =
        DesktopApps::waitForWindows({QStringLiteral("--pid"), QString::number(app->pid())});
    const quint64 window = windows.isEmpty() ? 0 : windows.first();
    // Returns non-null only if the process is still running, has a window and got the focus, so
    // callers check only for null.
    return app->isRunning() && window && DesktopApps::focus(window) ? app : nullptr;
}

bool TestAtspiAccessibility::key(const QString& keys) {
    // Sends one xdotool key chord, such as "ctrl+End", to the focused window.
    return DesktopApps::xdotool({QStringLiteral("key"), keys});
}

std::optional<QByteArray> TestAtspiAccessibility::dbusSend(const QStringList& arguments) {
    // The given arguments follow the method call's destination, the accessibility bus launcher at
    // /org/a11y/bus on the session bus. --print-reply puts the answer in the output that the tests
    // search.
    return DesktopApps::run(
        QStringLiteral("dbus-send"),
        QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus")} +
            arguments);
}

AXElement TestAtspiAccessibility::focusedElement(const AXElement& application) {
    // A missing or ill-typed answer becomes a null element, which the polling loops below treat as
    // "not yet".
    return read<AXElement>(m_ax, application, QStringLiteral("AXFocusedUIElement"))
        .value_or(nullptr);
}

void TestAtspiAccessibility::readsTheFocusedText_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("GTK") << QStringLiteral("mousepad");
    QTest::newRow("Qt") << QStringLiteral("qt");
}

void TestAtspiAccessibility::readsTheFocusedText() {
    QFETCH(QString, target);
    DesktopApps apps;
    HelperProcess* app = launch(apps, target);
    QVERIFY(app);
    const AXElement application = m_ax.applicationElement(app->pid());
    // This one-second limit applies to each message sent to this application; a slow reply counts
    // as missing.
    m_ax.setMessagingTimeout(application, 1.0);
    // The application registers on the bus a moment after its window shows.
    AXElement focused;
    // The lookup is retried for up to 20 s because the focused element only appears once the
    // application has registered.
    QTRY_VERIFY_WITH_TIMEOUT((focused = focusedElement(application)) != nullptr, 20000);

    QCOMPARE(string(m_ax, focused, QStringLiteral("AXRole")), QStringLiteral("AXTextArea"));
    QCOMPARE(string(m_ax, focused, QStringLiteral("AXValue")), text);
    QCOMPARE(read<qint64>(m_ax, focused, QStringLiteral("AXNumberOfCharacters")).value_or(-1),
             length);
    // The text area is editable, so its value must be writable through the interface.
    QVERIFY(m_ax.isAttributeSettable(focused, QStringLiteral("AXValue")));

    const auto position = read<QPointF>(m_ax, focused, QStringLiteral("AXPosition"));
    const auto size = read<QSizeF>(m_ax, focused, QStringLiteral("AXSize"));
    QVERIFY(position && size && size->width() > 0 && size->height() > 0);
    const QRectF field(*position, *size);

    // The last character of the first line, in screen coordinates inside the field.
    const auto character = m_ax.copyParameterizedAttribute(
        focused, QStringLiteral("AXBoundsForRange"), AXRange{23, 1});
    // AXRange{23, 1} is the "e" that ends "First line of the sample". Its bounds must be non-empty
    // and centred inside the field's rectangle.
    QVERIFY(character && std::holds_alternative<QRectF>(*character));
    const QRectF bounds = std::get<QRectF>(*character);
    QVERIFY2(bounds.width() > 0 && bounds.height() > 0 && field.contains(bounds.center()),
             qPrintable(QStringLiteral("character (%1,%2 %3x%4) outside field (%5,%6 %7x%8)")
                            .arg(bounds.x())
                            .arg(bounds.y())
                            .arg(bounds.width())
                            .arg(bounds.height())
                            .arg(field.x())
                            .arg(field.y())
                            .arg(field.width())
                            .arg(field.height())));
    // The second line lies below the first.
    const auto below = m_ax.copyParameterizedAttribute(focused, QStringLiteral("AXBoundsForRange"),
                                                       AXRange{length - 1, 1});
    // Offset 45 is the final "d" of the second line. Screen y grows downward, so a larger top
    // means it lies lower on the screen.
    QVERIFY(below && std::get<QRectF>(*below).top() > bounds.top());

    // The same element is reachable from the desktop-wide element and up from the window.
    const AXElement viaDesktop =
        read<AXElement>(m_ax, m_ax.systemWideElement(), QStringLiteral("AXFocusedUIElement"))
            .value_or(nullptr);
    QVERIFY(viaDesktop);
    QCOMPARE(string(m_ax, viaDesktop, QStringLiteral("AXValue")), text);
    const auto window = read<AXElement>(m_ax, application, QStringLiteral("AXFocusedWindow"));
    // The window must be present and also non-null: an answer holding a null element fails here.
    QVERIFY(window && *window);
    QCOMPARE(string(m_ax, *window, QStringLiteral("AXRole")), QStringLiteral("AXWindow"));
    const auto children = read<QList<AXElement>>(m_ax, *window, QStringLiteral("AXChildren"));
    QVERIFY(children && !children->isEmpty());
    // Only an answer is required, since the parent itself is not compared.
    QVERIFY(read<AXElement>(m_ax, focused, QStringLiteral("AXParent")).has_value());
    // A page address exists only on web documents.
    QVERIFY(!m_ax.copyAttribute(focused, QStringLiteral("AXURL")));
}

void TestAtspiAccessibility::followsTheCaretAndSelection_data() {
    // Runs over the same GTK and Qt rows.
    readsTheFocusedText_data();
}

void TestAtspiAccessibility::followsTheCaretAndSelection() {
    QFETCH(QString, target);
    DesktopApps apps;
    HelperProcess* app = launch(apps, target);
    QVERIFY(app);
    const AXElement application = m_ax.applicationElement(app->pid());
    m_ax.setMessagingTimeout(application, 1.0);
    AXElement focused;
    QTRY_VERIFY_WITH_TIMEOUT((focused = focusedElement(application)) != nullptr, 20000);

    // ctrl+End puts the caret after the last character: range 46+0 with nothing selected.
    QVERIFY(key(QStringLiteral("ctrl+End")));
    QTRY_COMPARE_WITH_TIMEOUT(range(m_ax, focused), range(length, 0), 10000);
    QCOMPARE(string(m_ax, focused, QStringLiteral("AXSelectedText")), QString());

    QVERIFY(key(QStringLiteral("ctrl+shift+Left")));
    // ctrl+shift+Left then selects back over one word, "world", so the range becomes 41+5.
    QTRY_COMPARE_WITH_TIMEOUT(range(m_ax, focused), range(length - 5, 5), 10000);
    QCOMPARE(string(m_ax, focused, QStringLiteral("AXSelectedText")), QStringLiteral("world"));
    const auto selection = m_ax.copyParameterizedAttribute(
        focused, QStringLiteral("AXBoundsForRange"), AXRange{length - 5, 5});
    const auto first = m_ax.copyParameterizedAttribute(focused, QStringLiteral("AXBoundsForRange"),
                                                       AXRange{length - 5, 1});
    QVERIFY(selection && first);
    // Five characters must span more than three widths of the first one. This shows the bounds
    // cover the whole range, not just its first character.
    QVERIFY(std::get<QRectF>(*selection).width() > 3 * std::get<QRectF>(*first).width());
}

void TestAtspiAccessibility::frozenApplicationTimesOut() {
    DesktopApps apps;
    HelperProcess* app = launch(apps, QStringLiteral("mousepad"));
    QVERIFY(app);
    const AXElement application = m_ax.applicationElement(app->pid());
    m_ax.setMessagingTimeout(application, 1.0);
    AXElement focused;
    QTRY_VERIFY_WITH_TIMEOUT((focused = focusedElement(application)) != nullptr, 20000);

    // SIGSTOP freezes mousepad, so nothing on the bus gets an answer from it until SIGCONT.
    QVERIFY(::kill(static_cast<pid_t>(app->pid()), SIGSTOP) == 0);
    m_ax.setMessagingTimeout(application, 0.25);
    // A caret lookup reads several attributes in a row: the first waits out the time-out,
    // the rest give up at once while the application stays silent.
    QElapsedTimer elapsed;
    elapsed.start();
    // The first read has to wait out the 0.25 s limit.
    QVERIFY(!m_ax.copyAttribute(focused, QStringLiteral("AXSelectedTextRange")));
    const qint64 first = elapsed.restart();
    for (const char* attribute : {"AXValue", "AXPosition", "AXSize", "AXRole"}) {
        QVERIFY(!m_ax.copyAttribute(focused, QString::fromLatin1(attribute)));
    }
    const qint64 rest = elapsed.elapsed();
    // The first read takes about the 250 ms limit (allowed between 200 and 600 ms). The next four
    // reads together must take under 100 ms, which shows they do not wait again.
    QVERIFY2(first >= 200 && first < 600, qPrintable(QString::number(first)));
    QVERIFY2(rest < 100, qPrintable(QString::number(rest)));

    // Once it runs again it answers again.
    QVERIFY(::kill(static_cast<pid_t>(app->pid()), SIGCONT) == 0);
    // After SIGCONT, reads are retried for up to 10 s until the value comes back.
    QTRY_COMPARE_WITH_TIMEOUT(string(m_ax, focused, QStringLiteral("AXValue")), text, 10000);
}

void TestAtspiAccessibility::ownProcessAnswersNothing() {
    const AXElement self = m_ax.applicationElement(QCoreApplication::applicationPid());
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!m_ax.copyAttribute(self, QStringLiteral("AXFocusedUIElement")));
    // This thread is blocked in the call and could not answer it. The lookup must therefore fail
    // in under 100 ms instead of waiting out a time-out.
    QVERIFY(elapsed.elapsed() < 100);
}

void TestAtspiAccessibility::manualAccessibilitySwitchesTheBusOn() {
    const QStringList read = {QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                              QStringLiteral("string:org.a11y.Status"),
                              QStringLiteral("string:IsEnabled")};
    // Turns the bus-wide IsEnabled flag off first, so that seeing it true later can only come from
    // the call under test.
    QVERIFY(dbusSend({QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                      QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled"),
                      QStringLiteral("variant:boolean:false")}));
    QVERIFY(dbusSend(read).value_or(QByteArray()).contains("boolean false"));

    const AXElement application = m_ax.applicationElement(1);
    // The setter accepts AXManualAccessibility on an application element but refuses AXValue
    // there.
    QVERIFY(m_ax.setAttribute(application, QStringLiteral("AXManualAccessibility"), true));
    QVERIFY(!m_ax.setAttribute(application, QStringLiteral("AXValue"), QStringLiteral("x")));
    // IsEnabled must read true again within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(dbusSend(read).value_or(QByteArray()).contains("boolean true"), 10000);
}

// Tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAtspiAccessibility)
#include "tst_atspiaccessibility.moc"
