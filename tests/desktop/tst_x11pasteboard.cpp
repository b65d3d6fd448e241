#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

#include "DesktopApps.h"
#include "FakeUsageEvents.h"
#include "HelperProcess.h"
#include "ObservedClock.h"
#include "core/TextInserter.h"
#include "platform/Pasteboard.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Pasteboard.h"

namespace {

constexpr int wait = 10000;
using Representations = QList<QPair<QString, QByteArray>>;

// Noise compresses badly: a PNG of a few megabytes, as a screenshot would be.
QByteArray noisePng() {
    QImage image(900, 900, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = random.generate() | 0xff000000;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

class X11PasteboardTest : public QObject {
    Q_OBJECT

    ObservedClock clock;
    std::unique_ptr<X11Desktop> desktop;
    SimAccessibility accessibility;
    FakeUsageEvents events;
    std::unique_ptr<TextInserter> inserter;
    DesktopApps apps;
    DesktopApps::Editor editor;

    Pasteboard& pasteboard() { return desktop->pasteboard(); }

private slots:
    void initTestCase() {
        desktop = std::make_unique<X11Desktop>(clock);
        QVERIFY(desktop->isUsable());
        inserter = std::make_unique<TextInserter>(desktop->pasteboard(), desktop->keys(),
                                                  accessibility, clock, events);
        const auto started = apps.startMousepad();
        QVERIFY(started);
        editor = *started;
    }

    void countsEveryChangeOnceAndOurOwnWriteOnce() {
        const long start = pasteboard().changeCount();
        QVERIFY(apps.ownClipboard({{QStringLiteral("text/plain"), "first"}}));
        QVERIFY(QTest::qWaitFor([&] { return pasteboard().changeCount() == start + 1; }, wait));
        QCOMPARE(pasteboard().string(), QStringLiteral("first"));

        QVERIFY(pasteboard().setString(QStringLiteral("ours")));
        QCOMPARE(pasteboard().changeCount(), start + 2);
        // Serving this read runs our event loop past whatever our own write announced.
        QCOMPARE(DesktopApps::readClipboard(QStringLiteral("UTF8_STRING")), QByteArray("ours"));
        QCOMPARE(pasteboard().changeCount(), start + 2);

        QVERIFY(apps.ownClipboard({{QStringLiteral("text/plain"), "second"}}));
        QVERIFY(QTest::qWaitFor([&] { return pasteboard().changeCount() == start + 3; }, wait));
        QCOMPARE(pasteboard().string(), QStringLiteral("second"));
    }

    void givesBackTextHtmlAndAnImageByteForByte() {
        const Representations original{
            {QStringLiteral("text/plain"), QString::fromUtf8("Quarterly ünïcode ✓").toUtf8()},
            {QStringLiteral("text/html"), "<b>Quarterly</b> report"},
            {QStringLiteral("image/png"), noisePng()},
        };
        QVERIFY(apps.ownClipboard(original));
        QVERIFY(DesktopApps::focus(editor.window));

        const int before = clock.fired;
        QVERIFY(inserter->insert(QStringLiteral("dictated")));
        QVERIFY(QTest::qWaitFor([&] { return clock.fired > before; }, wait));
        QCOMPARE(apps.savedText(editor), QStringLiteral("dictated"));

        for (const auto& [type, data] : original) {
            const auto now = DesktopApps::readClipboard(type);
            QVERIFY2(now, qPrintable(type));
            QVERIFY2(*now == data, qPrintable(type));
        }
        const auto plain = DesktopApps::readClipboard(QStringLiteral("UTF8_STRING"));
        QCOMPARE(plain, original[0].second);
        const auto targets = DesktopApps::readClipboard(QStringLiteral("TARGETS"));
        QVERIFY(targets && !targets->contains(PasteboardType::transient.toUtf8()));
        QVERIFY(DesktopApps::xdotool(
            {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    }

    // A slow owner (a remote desktop window, a hung application) holds up nothing: its formats
    // are read on a thread of their own, and what came before the time limit is kept.
    void aPrefetchReadsEveryFormatAndKeepsWhatCameInTime_data() {
        QTest::addColumn<QString>("slow");
        QTest::newRow("every format answered (the image in pieces)") << QString();
        QTest::newRow("the owner hangs on the last") << QStringLiteral("image/png");
    }
    void aPrefetchReadsEveryFormatAndKeepsWhatCameInTime() {
        QFETCH(QString, slow);
        const Representations original{
            {QStringLiteral("text/plain"), QString::fromUtf8("Quarterly ünïcode ✓").toUtf8()},
            {QStringLiteral("text/html"), "<b>Quarterly</b> report"},
            {QStringLiteral("image/png"), noisePng()},
        };
        X11Pasteboard board(3.0);
        const long start = board.changeCount();
        QVERIFY(apps.ownClipboard(original, false, slow));
        QVERIFY(QTest::qWaitFor([&] { return board.changeCount() > start; }, wait));
        board.prefetch();
        const QList<PasteboardItem> items = board.items();
        QCOMPARE(items.size(), 1);
        QHash<QString, QByteArray> read;
        for (const auto& [type, data] : items.first().representations) {
            read.insert(type, data);
        }
        for (const auto& [type, data] : original) {
            QCOMPARE(read.value(type), type == slow ? QByteArray() : data);
        }
        // Ours, once written, is read at once, not from the prefetch.
        QVERIFY(board.setString(QStringLiteral("ours")));
        QCOMPARE(board.string(), QStringLiteral("ours"));
    }

    void leavesAWriteMadeByAnotherApplicationDuringThePaste() {
        QVERIFY(apps.ownClipboard({{QStringLiteral("text/plain"), "before"}}));
        QVERIFY(DesktopApps::focus(editor.window));
        const int before = clock.fired;
        QVERIFY(inserter->insert(QStringLiteral("dictated")));
        // While the dictated text is out, it is marked for clipboard managers.
        QCOMPARE(DesktopApps::readClipboard(PasteboardType::transient), QByteArray("secret"));
        QVERIFY(apps.ownClipboard({{QStringLiteral("text/plain"), "copied meanwhile"}}));
        QVERIFY(QTest::qWaitFor([&] { return clock.fired > before; }, wait));
        QCOMPARE(DesktopApps::readClipboard(QStringLiteral("text/plain")),
                 QByteArray("copied meanwhile"));
        QVERIFY(DesktopApps::xdotool(
            {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    }
};

QTEST_MAIN(X11PasteboardTest)
#include "tst_x11pasteboard.moc"
