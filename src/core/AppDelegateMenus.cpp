// The tray item and the main menu: the icon, the menu commands, reopening and restarting.
#include "AppDelegate.h"
#include "TextInserter.h"
#include "platform/BundleInfo.h"
#include "platform/Pasteboard.h"
#include "platform/ProcessLauncher.h"
#include "ports/MainWindowPort.h"

void AppDelegate::setUpMainMenu() {
    QPointer<AppDelegate> self(this);
    // The menu holds these callbacks, so each checks the QPointer and does nothing once the
    // delegate is gone.
    m_parts.statusMenu.setUpMainMenu([self](MenuAction action) {
        if (self) {
            self->perform(action);
        }
    });
}

void AppDelegate::setUpMenu() {
    QPointer<AppDelegate> self(this);
    m_parts.statusMenu.setUpMenu(
        [self](MenuAction action) {
            if (self) {
                self->perform(action);
            }
        },
        [self] {
            if (self) {
                self->menuWillOpen();
            }
        });
    // The tray starts with the idle icon and the saved-recordings item already counted.
    setIcon(false, false);
    m_retry.updateItem();
}

void AppDelegate::perform(MenuAction action) {
    // Each menu action maps to the public method of the same name.
    switch (action) {
        case MenuAction::fixAccessibility:
            fixAccessibility();
            break;
        case MenuAction::toggleDisabledInFrontApp:
            toggleDisabledInFrontApp();
            break;
        case MenuAction::copyLast:
            copyLast();
            break;
        case MenuAction::retryPendingFromMenu:
            retryPendingFromMenu();
            break;
        case MenuAction::openMainWindow:
            openMainWindow();
            break;
        case MenuAction::openSettings:
            openSettings();
            break;
        case MenuAction::restart:
            restart();
            break;
        case MenuAction::quit:
            quit();
            break;
    }
}

void AppDelegate::setIcon(bool recording, bool promptMode) {
    // Recording shows mic.fill, blue in prompt mode and red otherwise; idle shows mic while the
    // hotkeys work and mic.slash when they do not, with no tint.
    if (recording) {
        m_parts.statusMenu.setIcon(QStringLiteral("mic.fill"),
                                   promptMode ? QStringLiteral("blue") : QStringLiteral("red"));
        return;
    }
    m_parts.statusMenu.setIcon(m_hotkeyActive ? QStringLiteral("mic") : QStringLiteral("mic.slash"),
                               QString());
}

void AppDelegate::menuWillOpen() {
    // Both items are rebuilt on every opening, so the count and the frontmost target are current
    // when the user picks one.
    m_retry.updateItem();
    prepareDisableItem();
}

void AppDelegate::copyLast() {
    if (!m_lastTranscript) {
        return;
    }
    // Goes through the inserter's copy with the text the last dictation or retry produced.
    m_parts.inserter.copy(*m_lastTranscript);
}

void AppDelegate::restart() {
    // The executable goes in as the shell's $0, never into the command text, so no path can
    // change what the shell runs.
    // The new copy waits until this one has let go of its bus name.
    m_platform.processes.startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 0.5; exec \"$0\" --after-restart"),
         m_platform.bundle.executablePath()});
    // Quits right after launching the shell, whether or not the launch worked.
    quit();
}

void AppDelegate::quit() {
    m_platform.processes.terminate(0);
}

void AppDelegate::openMainWindow() {
    m_parts.mainWindow.show(std::nullopt);
}

// Opens the window on its dictation section, unlike openMainWindow's default page.
void AppDelegate::openSettings() {
    m_parts.mainWindow.show(MainSection::dictation);
}
