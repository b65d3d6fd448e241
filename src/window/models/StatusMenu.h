#pragma once

#include <QHash>
#include <QObject>

#include "MainMenuModel.h"
#include "StatusMenuModel.h"
#include "core/ports/StatusMenuPort.h"

// The tray item, its menu and the main menu as models that the tray and the main window
// render. Items with a controller command call the handler; the standard editing, window and
// application commands ("undo", "copy", "minimize", "hide", ...) are left to the views, which
// see them through each menu's triggered signal.
class StatusMenu : public QObject, public StatusMenuPort {
    Q_OBJECT
    Q_PROPERTY(StatusMenuModel* statusItem READ statusItem CONSTANT)
    Q_PROPERTY(MainMenuModel* mainMenu READ mainMenu CONSTANT)
public:
    explicit StatusMenu(QObject* parent = nullptr);

    StatusMenuModel* statusItem() { return &m_status; }
    MainMenuModel* mainMenu() { return &m_main; }

    void setUpMainMenu(Handler perform) override;
    void setUpMenu(Handler perform, std::function<void()> willOpen) override;
    void setIcon(const QString& symbol, const QString& tint) override;
    void setPermissionItemVisible(bool visible) override;
    void enableCopyLast() override;
    void setPendingItem(const QString& title, bool visible) override;
    void setFailedItem(const QString& title, bool visible) override;
    void setDisableItem(const QString& title, bool checked, bool visible) override;

private:
    /// Adds an item that runs a controller command.
    MenuItemModel* addCommand(MenuModel& menu, const QString& id, const QString& title,
                              MenuAction action, const QString& shortcut = {});
    MenuItemModel* statusItemNamed(const QString& id);

    StatusMenuModel m_status;
    MainMenuModel m_main;
    Handler m_perform;
};
