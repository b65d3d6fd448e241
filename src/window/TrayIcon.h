#pragma once

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class DesktopShell;
class MenuItemModel;
class StatusMenuModel;

// The tray item over the status menu model: a StatusNotifierItem, or an XEmbed icon where only
// that host exists. Its menu and icon follow the model; choosing an entry triggers the item.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    /// Builds the menu and icon from model; nothing is shown until show().
    TrayIcon(StatusMenuModel& model, DesktopShell& shell, QObject* parent = nullptr);

    /// Shows the item once it has an icon, when the desktop has a tray host; otherwise logs
    /// and shows it as soon as a host appears.
    void show();
    /// True while no tray host exists and the item waits for one.
    bool isWaitingForHost() const { return m_waitingForHost; }

    /// The menu as rendered from the model.
    QMenu* menu() { return &m_menu; }
    /// The icon currently shown (null while the model has none).
    QIcon icon() const { return m_tray.icon(); }
    /// Draws a status symbol ("mic", "mic.fill", "mic.slash") tinted "red", "blue" or plain.
    static QIcon renderSymbol(const QString& symbol, const QString& tint);

signals:
    /// A tray host appeared, or none was found.
    void waitingForHostChanged(bool waiting);

private:
    void rebuildMenu();
    void addItem(MenuItemModel* item);
    void updateIcon();
    void drawIcon();

    StatusMenuModel& m_model;
    QMenu m_menu;
    QSystemTrayIcon m_tray;
    bool m_wanted = false;
    DesktopShell& m_shell;
    bool m_waitingForHost = false;
    bool m_iconDue = false;
    QHash<QString, QIcon> m_drawn;  // by symbol and colour
};
