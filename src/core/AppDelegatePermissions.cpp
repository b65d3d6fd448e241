// Asking for the microphone and for keyboard access, and switching on once access exists.
#include "AppDelegate.h"
#include "KeystrokeCatcher.h"
#include "Permissions.h"
#include "platform/Accessibility.h"
#include "platform/AudioInput.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"
#include "ports/StatusMenuPort.h"
#include "service/UsageEventsPort.h"

// The microphone answer is posted back through the clock rather than acted on inside the callback.
// Both steps check the guarded pointer, so a delegate destroyed in the meantime is never touched.
void AppDelegate::requestPermissions() {
    QPointer<AppDelegate> self(this);
    m_platform.audio.requestAccess([self](bool) {
        if (self) {
            self->m_platform.clock.post(self, [self] {
                if (self) {
                    self->m_parts.events.checkPermissions();
                }
            });
        }
    });
    // When access already exists, the method goes straight to switching on. No menu item, guide or
    // polling timer is set up.
    if (m_platform.accessibility.isProcessTrustedWithPrompt()) {
        accessibilityGranted();
        return;
    }
    m_parts.statusMenu.setPermissionItemVisible(true);
    emit accessibilityGuideWanted();
    emit watchBlockedDictations(true);
    // Checks every 1.5 seconds. Assigning replaces any earlier timer, and accessibilityGranted
    // resets it, so polling ends at the first success.
    m_permissionTimer = m_platform.clock.repeating(1.5, this, [this] {
        if (m_platform.accessibility.isProcessTrusted()) {
            accessibilityGranted();
        }
    });
}

// Clears the polling timer and the permission item first, then refreshes permissions and starts
// the hotkey.
void AppDelegate::accessibilityGranted() {
    m_permissionTimer.reset();
    m_parts.statusMenu.setPermissionItemVisible(false);
    emit watchBlockedDictations(false);
    m_parts.events.checkPermissions();
    m_hotkeyActive = true;
    setIcon(false, false);
    m_hotkey.start();
    // The check keeps a repeated grant from installing the keystroke catcher twice.
    if (!m_parts.keystrokes.isInstalled()) {
        m_parts.keystrokes.install();
    }
}

// Starts no polling of its own. A grant made in Settings is only noticed if the timer from
// requestPermissions is still running.
void AppDelegate::fixAccessibility() {
    emit accessibilityGuideWanted();
    m_platform.workspace.openSettingsPane(Workspace::SettingsPane::Accessibility);
}

// Uses the same guarded, re-posted pattern as the microphone request in requestPermissions.
void AppDelegate::fixMicrophone() {
    QPointer<AppDelegate> self(this);
    Permissions::fixMicrophone(m_platform.audio, m_platform.workspace, [self] {
        if (self) {
            self->m_platform.clock.post(self, [self] {
                if (self) {
                    self->m_parts.events.checkPermissions();
                }
            });
        }
    });
}
