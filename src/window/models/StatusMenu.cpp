/*
 * Builds the main menu bar and the status-bar menu once each, routes commands through a single
 * handler, and lets callers update the status items that change at run time. addCommand() connects
 * an item to a MenuAction, which is passed to the current handler when the item is chosen. Items
 * added with plain add() reach no handler and are only announced by their menu's triggered(id).
 * The setters find status items by id, so they do nothing until setUpMenu() has built the menu.
 */
#include "StatusMenu.h"

#include <utility>

#include "platform/DesktopWording.h"

StatusMenu::StatusMenu(QObject* parent) : QObject(parent), m_status(this), m_main(this) {}

MenuItemModel* StatusMenu::addCommand(MenuModel& menu, const QString& id, const QString& title,
                                      MenuAction action, const QString& shortcut) {
    auto* item = menu.add(id, title, shortcut);
    // The handler is read when the item is chosen, not when it is added, so a later setUp call's
    // handler takes effect; with no handler set, the choice is dropped.
    connect(item, &MenuItemModel::triggered, this, [this, action] {
        if (m_perform) {
            m_perform(action);
        }
    });
    return item;
}

void StatusMenu::setUpMainMenu(Handler perform) {
    // Replaced on every call, even when the menus already exist and the rest returns early.
    m_perform = std::move(perform);
    if (!m_main.menus().isEmpty()) {
        return;
    }
    MenuModel& app = *m_main.addMenu(QStringLiteral("Voxlin"));
    app.add(QStringLiteral("about"), QStringLiteral("About Voxlin"));
    app.addSeparator();
    addCommand(app, QStringLiteral("settings"), QStringLiteral("Settings…"),
               MenuAction::openSettings, QStringLiteral("Ctrl+,"));
    app.addSeparator();
    app.add(QStringLiteral("hide"), QStringLiteral("Hide Voxlin"), QStringLiteral("Ctrl+H"));
    app.add(QStringLiteral("hideOthers"), QStringLiteral("Hide Others"),
            QStringLiteral("Ctrl+Alt+H"));
    app.add(QStringLiteral("showAll"), QStringLiteral("Show All"));
    app.addSeparator();
    addCommand(app, QStringLiteral("quit"), QStringLiteral("Quit Voxlin"), MenuAction::quit,
               QStringLiteral("Ctrl+Q"));

    MenuModel& edit = *m_main.addMenu(QStringLiteral("Edit"));
    edit.add(QStringLiteral("undo"), QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"));
    edit.add(QStringLiteral("redo"), QStringLiteral("Redo"), QStringLiteral("Ctrl+Shift+Z"));
    edit.addSeparator();
    edit.add(QStringLiteral("cut"), QStringLiteral("Cut"), QStringLiteral("Ctrl+X"));
    edit.add(QStringLiteral("copy"), QStringLiteral("Copy"), QStringLiteral("Ctrl+C"));
    edit.add(QStringLiteral("paste"), QStringLiteral("Paste"), QStringLiteral("Ctrl+V"));
    edit.add(QStringLiteral("selectAll"), QStringLiteral("Select All"), QStringLiteral("Ctrl+A"));

    MenuModel& window = *m_main.addMenu(QStringLiteral("Window"));
    window.add(QStringLiteral("minimize"), QStringLiteral("Minimize"), QStringLiteral("Ctrl+M"));
    window.add(QStringLiteral("close"), QStringLiteral("Close"), QStringLiteral("Ctrl+W"));
    addCommand(window, QStringLiteral("mainWindow"), QStringLiteral("Voxlin"),
               MenuAction::openMainWindow, QStringLiteral("Ctrl+0"));
    m_main.setWindowsMenu(&window);
}

void StatusMenu::setUpMenu(Handler perform, std::function<void()> willOpen) {
    // As in setUpMainMenu(), the handler is replaced on each call, but the items are built only
    // once.
    m_perform = std::move(perform);
    MenuModel& menu = *m_status.menu();
    if (!menu.items().isEmpty()) {
        return;
    }
    // Connected only on the first call, since later calls return above; a willOpen passed again is
    // never connected.
    connect(&m_status, &StatusMenuModel::menuWillOpen, this, std::move(willOpen));
    // The two hints are disabled, so they show as text and trigger() ignores them.
    menu.add(QStringLiteral("dictateHint"),
             DesktopWording::adapt(
                 QStringLiteral("Hold ⌥ Option to dictate, add ⇧ Shift for a prompt")))
        ->setEnabled(false);
    menu.add(QStringLiteral("polishHint"),
             DesktopWording::adapt(QStringLiteral(
                 "Hold ⌃ Control to polish selected text, add ⇧ Shift for a prompt")))
        ->setEnabled(false);
    // Starts hidden; setPermissionItemVisible() shows it.
    addCommand(menu, QStringLiteral("permission"),
               QStringLiteral("\u26A0\uFE0F Not active: grant Accessibility access\u2026"),
               MenuAction::fixAccessibility)
        ->setVisible(false);
    menu.addSeparator();
    // Has no title yet; setDisableItem() supplies its title, check mark and visibility.
    addCommand(menu, QStringLiteral("disableInApp"), QString(),
               MenuAction::toggleDisabledInFrontApp)
        ->setVisible(false);
    // Disabled until enableCopyLast(); nothing here disables it again.
    addCommand(menu, QStringLiteral("copyLast"), QStringLiteral("Copy last transcription"),
               MenuAction::copyLast)
        ->setEnabled(false);
    addCommand(menu, QStringLiteral("pending"), QString(), MenuAction::retryPendingFromMenu)
        ->setVisible(false);
    // Added with plain add(), so choosing it reaches no handler; it is also disabled, so trigger()
    // ignores it anyway.
    MenuItemModel* failed = menu.add(QStringLiteral("failed"), QString());
    failed->setEnabled(false);
    failed->setVisible(false);
    addCommand(menu, QStringLiteral("openMainWindow"), QStringLiteral("Open Voxlin\u2026"),
               MenuAction::openMainWindow);
    menu.addSeparator();
    addCommand(menu, QStringLiteral("restart"), QStringLiteral("Restart Voxlin"),
               MenuAction::restart, QStringLiteral("Ctrl+R"));
    addCommand(menu, QStringLiteral("quit"), QStringLiteral("Quit Voxlin"), MenuAction::quit,
               QStringLiteral("Ctrl+Q"));
}

// Null when setUpMenu() has not run or the id is unknown; every setter below checks for this.
MenuItemModel* StatusMenu::statusItemNamed(const QString& id) {
    return m_status.menu()->item(id);
}

void StatusMenu::setIcon(const QString& symbol, const QString& tint) {
    m_status.setIcon(symbol);
    m_status.setTint(tint);
}

void StatusMenu::setPermissionItemVisible(bool visible) {
    if (auto* item = statusItemNamed(QStringLiteral("permission"))) {
        item->setVisible(visible);
    }
}

void StatusMenu::enableCopyLast() {
    if (auto* item = statusItemNamed(QStringLiteral("copyLast"))) {
        item->setEnabled(true);
    }
}

// The title and the visibility change together, so a caller hides the item by passing visible
// false with any title.
void StatusMenu::setPendingItem(const QString& title, bool visible) {
    if (auto* item = statusItemNamed(QStringLiteral("pending"))) {
        item->setTitle(title);
        item->setVisible(visible);
    }
}

void StatusMenu::setFailedItem(const QString& title, bool visible) {
    if (auto* item = statusItemNamed(QStringLiteral("failed"))) {
        item->setTitle(title);
        item->setVisible(visible);
    }
}

void StatusMenu::setDisableItem(const QString& title, bool checked, bool visible) {
    if (auto* item = statusItemNamed(QStringLiteral("disableInApp"))) {
        item->setTitle(title);
        item->setChecked(checked);
        item->setVisible(visible);
    }
}
