#pragma once

#include <QList>
#include <QObject>

#include "MenuModel.h"

// The application's main menu: its top-level menus in order, one of them also the menu that
// lists the open windows.
class MainMenuModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<MenuModel*> menus READ menus NOTIFY menusChanged)
    Q_PROPERTY(MenuModel* windowsMenu READ windowsMenu NOTIFY windowsMenuChanged)
public:
    using QObject::QObject;

    QList<MenuModel*> menus() const { return m_menus; }
    MenuModel* windowsMenu() const { return m_windowsMenu; }

    /// Appends a top-level menu and returns it.
    MenuModel* addMenu(const QString& title);
    /// Marks the menu where the system lists the open windows.
    void setWindowsMenu(MenuModel* menu);

signals:
    void menusChanged();
    void windowsMenuChanged();

private:
    QList<MenuModel*> m_menus;
    MenuModel* m_windowsMenu = nullptr;
};
