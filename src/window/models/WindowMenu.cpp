#include "WindowMenu.h"

#include "MainMenuModel.h"
#include "MenuModel.h"

namespace {

// The main menu's entries that mean something in a window on Linux, in the window menu's
// order; "hide", "hideOthers" and "showAll" belong to a desktop that hides applications.
const QStringList ownEntries{QStringLiteral("settings"), QStringLiteral("about"), QString(),
                             QStringLiteral("minimize"), QStringLiteral("close"), QString(),
                             QStringLiteral("quit")};
const QStringList keyedEntries{QStringLiteral("settings"), QStringLiteral("hide"),
                               QStringLiteral("quit"),     QStringLiteral("minimize"),
                               QStringLiteral("close"),    QStringLiteral("mainWindow")};
const QStringList windowCommands{QStringLiteral("about"), QStringLiteral("minimize"),
                                 QStringLiteral("close"), QStringLiteral("hide")};
// What the tray menu has that the window menu has no use for: the gestures (the home page
// shows them), the window itself, and its own copy of quit.
const QStringList trayOnly{QStringLiteral("dictateHint"), QStringLiteral("polishHint"),
                           QStringLiteral("openMainWindow"), QStringLiteral("quit")};

}  // namespace

WindowMenu::WindowMenu(MainMenuModel& main, MenuModel& tray, QString version, QObject* parent)
    : QObject(parent), m_main(main), m_tray(tray), m_version(std::move(version)) {
    for (int i = 0; i < 3; ++i) {
        m_separators << new MenuItemModel(QString(), QString(), QString(), true, this);
    }
    connect(&m_main, &MainMenuModel::menusChanged, this, [this] {
        watchMainMenu();
        emit itemsChanged();
    });
    connect(&m_tray, &MenuModel::itemsChanged, this, &WindowMenu::itemsChanged);
    watchMainMenu();
}

void WindowMenu::watchMainMenu() {
    for (MenuModel* menu : m_main.menus()) {
        if (m_watched.contains(menu)) {
            continue;
        }
        m_watched << menu;
        connect(menu, &MenuModel::triggered, this, [this](const QString& id) {
            if (windowCommands.contains(id)) {
                emit windowCommand(id == QLatin1String("hide") ? QStringLiteral("close") : id);
            }
        });
    }
}

QList<MenuItemModel*> WindowMenu::shortcuts() const {
    QList<MenuItemModel*> keyed;
    for (const QString& id : keyedEntries) {
        if (MenuItemModel* item = mainMenu(id); item && !item->shortcut().isEmpty()) {
            keyed << item;
        }
    }
    return keyed;
}

QList<MenuItemModel*> WindowMenu::items() const {
    QList<MenuItemModel*> items;
    if (!m_trayShown) {
        // One group here: the tray's separators part what falls away (its gestures, the
        // window itself).
        for (MenuItemModel* item : m_tray.items()) {
            if (!trayOnly.contains(item->id()) && !item->isSeparator()) {
                items << item;
            }
        }
        if (!items.isEmpty()) {
            items << m_separators[0];
        }
    }
    int separator = 1;
    for (const QString& id : ownEntries) {
        if (id.isEmpty()) {
            items << m_separators[separator++];
        } else if (MenuItemModel* item = mainMenu(id)) {
            items << item;
        }
    }
    return items;
}

void WindowMenu::setTrayShown(bool shown) {
    if (m_trayShown != shown) {
        m_trayShown = shown;
        emit itemsChanged();
    }
}

MenuItemModel* WindowMenu::mainMenu(const QString& id) const {
    for (MenuModel* menu : m_main.menus()) {
        if (MenuItemModel* item = menu->item(id)) {
            return item;
        }
    }
    return nullptr;
}
