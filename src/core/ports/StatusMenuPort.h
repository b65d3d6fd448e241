#pragma once

#include <QString>

// The tray item, its menu and the main menu.
class StatusMenuPort {
public:
    virtual ~StatusMenuPort() = default;
    /// Builds the main menu.
    virtual void setUpMainMenu() = 0;
    /// Builds the tray item and its menu.
    virtual void setUpMenu() = 0;
    /// Switches the tray icon.
    virtual void setIcon(bool recording, bool promptMode) = 0;
    /// Shows or hides the warning item about missing access.
    virtual void setPermissionItemVisible(bool visible) = 0;
    /// Enables "Copy last transcription".
    virtual void enableCopyLast() = 0;
    /// Sets the title of the item that transcribes saved recordings, and shows or hides it.
    virtual void setPendingItem(const QString& title, bool visible) = 0;
};
