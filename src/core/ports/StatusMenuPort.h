#pragma once

#include <QString>
#include <functional>

// What the controller does for a menu item; the standard editing and window commands stay
// with the views.
enum class MenuAction {
    fixAccessibility,
    toggleDisabledInFrontApp,
    copyLast,
    retryPendingFromMenu,
    openMainWindow,
    openSettings,
    restart,
    quit,
};

// The tray item, its menu and the main menu.
class StatusMenuPort {
public:
    using Handler = std::function<void(MenuAction)>;

    virtual ~StatusMenuPort() = default;
    /// Builds the main menu; its items call perform.
    virtual void setUpMainMenu(Handler perform) = 0;
    /// Builds the tray item and its menu; its items call perform, and willOpen runs before
    /// every opening of the menu.
    virtual void setUpMenu(Handler perform, std::function<void()> willOpen) = 0;
    /// Shows a tray icon ("mic", "mic.fill", "mic.slash") in a tint ("red", "blue", or empty
    /// for the panel's own colour).
    virtual void setIcon(const QString& symbol, const QString& tint) = 0;
    /// Shows or hides the warning item about missing access.
    virtual void setPermissionItemVisible(bool visible) = 0;
    /// Enables "Copy last transcription".
    virtual void enableCopyLast() = 0;
    /// Sets the title of the item that transcribes saved recordings, and shows or hides it.
    virtual void setPendingItem(const QString& title, bool visible) = 0;
    /// Sets the title of the line that counts the saved recordings set aside as refused, and
    /// shows or hides it.
    virtual void setFailedItem(const QString& title, bool visible) = 0;
    /// Sets the item that turns the hotkeys off in the frontmost application or website.
    virtual void setDisableItem(const QString& title, bool checked, bool visible) = 0;
};
