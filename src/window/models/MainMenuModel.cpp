/*
 * Holds the top-level menus in order, each made and parented here, and which of them lists the
 * open windows; each change emits its notify signal.
 */
#include "MainMenuModel.h"

MenuModel* MainMenuModel::addMenu(const QString& title) {
    auto* menu = new MenuModel(title, this);
    m_menus.append(menu);
    emit menusChanged();
    return menu;
}

void MainMenuModel::setWindowsMenu(MenuModel* menu) {
    // Setting the same menu again emits nothing.
    if (m_windowsMenu == menu) {
        return;
    }
    m_windowsMenu = menu;
    emit windowsMenuChanged();
}
