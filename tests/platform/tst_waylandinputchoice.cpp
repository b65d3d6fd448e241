// Which paste chord and hold key a Wayland desktop gets, for each thing it may offer.
#include <QTest>

#include "platform/wayland/WaylandInputChoice.h"

class TestWaylandInputChoice : public QObject {
    Q_OBJECT

private slots:
    // Each row gives what the desktop offers and the paste chord and hold key expected. In these
    // rows, the virtual keyboard beats the remote desktop portal, and readable evdev beats the
    // global shortcuts portal. A bound desktop shortcut is the fallback for holding, and pasting
    // by hand the fallback for the chord.
    void theBestOfWhatTheDesktopOffers_data() {
        QTest::addColumn<bool>("virtualKeyboard");
        QTest::addColumn<bool>("evdev");
        QTest::addColumn<bool>("remoteDesktop");
        QTest::addColumn<bool>("globalShortcuts");
        QTest::addColumn<QString>("chord");
        QTest::addColumn<QString>("hold");
        // virtual keyboard, evdev readable, remote desktop portal, global shortcuts portal
        QTest::newRow("sway, user in the input group")
            << true << true << false << false << "virtual keyboard"
            << "evdev";
        QTest::newRow("sway, no evdev") << true << false << false << false << "virtual keyboard"
                                        << "desktop shortcut bound to voxlin --toggle";
        // Both portals are offered here too, yet the virtual keyboard still supplies the chord.
        QTest::newRow("sway with a portal that has both")
            << true << false << true << true << "virtual keyboard"
            << "portal shortcut";
        QTest::newRow("GNOME 43") << false << false << true << false << "remote desktop portal"
                                  << "desktop shortcut bound to voxlin --toggle";
        QTest::newRow("GNOME 43, user in the input group")
            << false << true << true << false << "remote desktop portal"
            << "evdev";
        QTest::newRow("Plasma 5.27") << false << false << true << true << "remote desktop portal"
                                     << "portal shortcut";
        // Readable evdev is chosen for holding even though the global shortcuts portal is offered.
        QTest::newRow("Plasma 5.27, user in the input group")
            << false << true << true << true << "remote desktop portal"
            << "evdev";
        QTest::newRow("nothing") << false << false << false << false << "none: paste by hand"
                                 << "desktop shortcut bound to voxlin --toggle";
    }

    void theBestOfWhatTheDesktopOffers() {
        QFETCH(bool, virtualKeyboard);
        QFETCH(bool, evdev);
        QFETCH(bool, remoteDesktop);
        QFETCH(bool, globalShortcuts);
        QFETCH(QString, chord);
        QFETCH(QString, hold);
        const WaylandInputPlan plan = WaylandInputChoice::choose(
            WaylandOffers{virtualKeyboard, evdev, remoteDesktop, globalShortcuts});
        QCOMPARE(WaylandInputChoice::name(plan.chord), chord);
        QCOMPARE(WaylandInputChoice::name(plan.hold), hold);
        // The description puts the hold key first, for example "Keys: evdev. Paste: virtual
        // keyboard."
        QCOMPARE(WaylandInputChoice::describe(plan),
                 QStringLiteral("Keys: %1. Paste: %2.").arg(hold, chord));
    }
};

QTEST_GUILESS_MAIN(TestWaylandInputChoice)
#include "tst_waylandinputchoice.moc"
