#include <QTemporaryDir>
#include <QTest>

#include "DesktopApps.h"
#include "FakeUsageEvents.h"
#include "HelperProcess.h"
#include "ObservedClock.h"
#include "core/HotkeyMonitor.h"
#include "core/KeystrokeCatcher.h"
#include "core/TextInserter.h"
#include "platform/KeystrokeTap.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/x11/X11Desktop.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

namespace {

constexpr int wait = 10000;

}  // namespace

// A whole dictation gesture on the real desktop, as the controller wires it: hold Alt, type
// while recording, let go, paste. The target is a Qt window whose menu bar opens on a lone
// Alt tap, so the test sees whether our handling of Alt leaks into the application.
class X11DictationTest : public QObject {
    Q_OBJECT

    ObservedClock clock;
    std::unique_ptr<X11Desktop> desktop;
    QTemporaryDir settingsDir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Settings> settings;
    SimAccessibility accessibility;
    FakeUsageEvents events;
    std::unique_ptr<HotkeyMonitor> hotkeys;
    std::unique_ptr<KeystrokeCatcher> catcher;
    std::unique_ptr<TextInserter> inserter;
    DesktopApps apps;

    bool recording = false;
    std::optional<QString> typedWhileRecording;

private slots:
    void initTestCase() {
        desktop = std::make_unique<X11Desktop>(clock);
        QVERIFY(desktop->isUsable());
        defaults = std::make_unique<UserDefaults>(settingsDir.path());
        settings = std::make_unique<Settings>(*defaults);
        hotkeys = std::make_unique<HotkeyMonitor>(clock, desktop->events(), desktop->workspace(),
                                                  *settings);
        catcher = std::make_unique<KeystrokeCatcher>(desktop->tap());
        inserter = std::make_unique<TextInserter>(desktop->pasteboard(), desktop->keys(),
                                                  accessibility, clock, events);
        connect(hotkeys.get(), &HotkeyMonitor::dictationHoldLasted, this, [this] {
            recording = true;
            catcher->start();
        });
        connect(hotkeys.get(), &HotkeyMonitor::dictationHoldEnded, this, [this] {
            recording = false;
            typedWhileRecording = catcher->stop();
        });
        catcher->install();
        QVERIFY(catcher->isInstalled());
        hotkeys->start();
    }

    void lettingGoOfAltPastesWithoutOpeningTheMenuBar() {
        const auto menu = apps.startMenuWindow();
        QVERIFY(menu);
        QVERIFY(DesktopApps::focus(menu->window));

        QVERIFY(DesktopApps::xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
        QVERIFY(QTest::qWaitFor([this] { return recording; }, wait));
        QVERIFY(catcher->isActive());
        QVERIFY(DesktopApps::xdotool({QStringLiteral("key"), QStringLiteral("h"),
                                      QStringLiteral("i"), QStringLiteral("space")}));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        QVERIFY(QTest::qWaitFor([this] { return typedWhileRecording.has_value(); }, wait));
        QCOMPARE(*typedWhileRecording, QStringLiteral("hi "));
        QVERIFY(!desktop->tap().isEnabled());

        const QString text = *typedWhileRecording + QStringLiteral("there");
        const int before = clock.fired;
        QVERIFY(inserter->insert(text));
        QVERIFY(QTest::qWaitFor([&] { return clock.fired > before; }, wait));
        QVERIFY(!menu->process->waitForLine("text " + text.toUtf8().toBase64()).isEmpty());
        // The keys typed while recording reached the window only through the paste.
        QCOMPARE(menu->process->count(QStringLiteral("text ")), 1);
        QCOMPARE(menu->process->count(QStringLiteral("menu")), 0);

        // The window does react to a lone Alt tap: the check above can fail.
        QVERIFY(DesktopApps::xdotool({QStringLiteral("key"), QStringLiteral("Alt_L")}));
        QVERIFY(!menu->process->waitForLine(QStringLiteral("menu")).isEmpty());
        QVERIFY(DesktopApps::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    }
};

QTEST_MAIN(X11DictationTest)
#include "tst_x11dictation.moc"
