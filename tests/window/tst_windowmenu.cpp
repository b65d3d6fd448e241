// The main window's menu: the application's commands with their keys, and the tray's while
// no tray shows them.
#include <QSignalSpy>
#include <QTest>

#include "window/models/StatusMenu.h"
#include "window/models/WindowMenu.h"

namespace {

// Separators become "-" so an expected list shows where they fall.
QStringList idsOf(const QList<MenuItemModel*>& items) {
    QStringList ids;
    for (const MenuItemModel* item : items) {
        ids << (item->isSeparator() ? QStringLiteral("-") : item->id());
    }
    return ids;
}

}  // namespace

class TstWindowMenu : public QObject {
    Q_OBJECT

    QList<MenuAction> performed;
    // Owns the main menu and the tray item's menu that WindowMenu is built over; recreated for
    // every test.
    std::unique_ptr<StatusMenu> menus;
    std::unique_ptr<WindowMenu> window;

private slots:
    void init() {
        performed.clear();
        menus = std::make_unique<StatusMenu>();
        // Built before the menus are, as at launch.
        window = std::make_unique<WindowMenu>(*menus->mainMenu(), *menus->statusItem()->menu(),
                                              QStringLiteral("1.0.0"));
        // Records each action so a test can see which one a menu item set off; both menus share
        // this recorder.
        const auto perform = [this](MenuAction action) {
            performed << action;
        };
        menus->setUpMainMenu(perform);
        // The second callback is left empty here.
        menus->setUpMenu(perform, [] {});
    }

    void listsTheTraysCommandsOnlyWithoutATray_data() {
        QTest::addColumn<bool>("trayShown");
        QTest::addColumn<QStringList>("ids");
        // These entries show in both cases; without a tray, the tray's six commands and a
        // separator come first.
        const QStringList own{"settings", "about", "-", "minimize", "close", "-", "quit"};
        QTest::newRow("a tray shows them") << true << own;
        QTest::newRow("no tray") << false
                                 << QStringList{"permission", "disableInApp", "copyLast", "pending",
                                                "failed",     "restart",      "-"} +
                                        own;
    }
    void listsTheTraysCommandsOnlyWithoutATray() {
        QFETCH(bool, trayShown);
        QFETCH(QStringList, ids);
        QSignalSpy changed(window.get(), &WindowMenu::itemsChanged);
        window->setTrayShown(trayShown);
        QCOMPARE(idsOf(window->items()), ids);
        QCOMPARE(changed.isEmpty(), !trayShown);  // it starts without a tray
        // The shortcut list does not depend on whether a tray is shown.
        QCOMPARE(idsOf(window->shortcuts()),
                 QStringList({"settings", "hide", "quit", "minimize", "close", "mainWindow"}));
    }

    // Commands of the controller reach it; those of the window come back to the window.
    void eachEntryReachesWhatCarriesItOut_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("windowCommand");
        QTest::addColumn<int>("action");  // -1: none
        QTest::newRow("settings") << "settings"
                                  << "" << int(MenuAction::openSettings);
        QTest::newRow("quit") << "quit"
                              << "" << int(MenuAction::quit);
        QTest::newRow("the main window") << "mainWindow"
                                         << "" << int(MenuAction::openMainWindow);
        QTest::newRow("about") << "about"
                               << "about" << -1;
        QTest::newRow("minimise") << "minimize"
                                  << "minimize" << -1;
        QTest::newRow("close") << "close"
                               << "close" << -1;
        // "hide" sends the window the same "close" command and performs no action.
        QTest::newRow("hide closes") << "hide"
                                     << "close" << -1;
    }
    void eachEntryReachesWhatCarriesItOut() {
        QFETCH(QString, id);
        QFETCH(QString, windowCommand);
        QFETCH(int, action);
        QSignalSpy commands(window.get(), &WindowMenu::windowCommand);
        MenuItemModel* item = nullptr;
        // The last match wins, and shortcuts come before items, so an id present in both resolves
        // to the entry in items.
        for (MenuItemModel* candidate : window->shortcuts() + window->items()) {
            item = candidate->id() == id ? candidate : item;
        }
        QVERIFY(item);
        item->trigger();
        // Only the first window command and the first action are compared; an empty spy reads as
        // "" and an empty list as -1.
        QCOMPARE(commands.isEmpty() ? QString() : commands.first().first().toString(),
                 windowCommand);
        QCOMPARE(performed.isEmpty() ? -1 : int(performed.first()), action);
    }
};

QTEST_GUILESS_MAIN(TstWindowMenu)
#include "tst_windowmenu.moc"
