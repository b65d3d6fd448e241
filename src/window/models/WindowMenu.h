#pragma once

#include <QList>
#include <QObject>
#include <QString>

class MainMenuModel;
class MenuItemModel;
class MenuModel;

// What the main window's own menu lists and which keys it binds: the application's commands
// (settings, about, minimise, close, quit), and, while no tray shows the tray item, the tray
// menu's commands too, so that none is out of reach on a desktop without a tray.
class WindowMenu : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<MenuItemModel*> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QList<MenuItemModel*> shortcuts READ shortcuts NOTIFY itemsChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    /// main: the application's main menu; tray: the tray item's menu (either may be built
    /// later, at launch).
    WindowMenu(MainMenuModel& main, MenuModel& tray, QString version, QObject* parent = nullptr);

    /// The entries in order; separators between groups.
    QList<MenuItemModel*> items() const;
    /// The entries with a key of their own in the window (the edit commands stay with the
    /// text fields, which handle them).
    QList<MenuItemModel*> shortcuts() const;
    QString version() const { return m_version; }

    /// The main menu's entry with that id, or null.
    MenuItemModel* mainMenu(const QString& id) const;

    /// Whether a tray shows the tray item (and so its menu).
    void setTrayShown(bool shown);
    bool isTrayShown() const { return m_trayShown; }

signals:
    void itemsChanged();
    /// A command that the window carries out itself: "about", "minimize" or "close".
    void windowCommand(const QString& id);

private:
    void watchMainMenu();

    MainMenuModel& m_main;
    MenuModel& m_tray;
    QString m_version;
    QList<MenuItemModel*> m_separators;
    QList<MenuModel*> m_watched;
    bool m_trayShown = false;
};
