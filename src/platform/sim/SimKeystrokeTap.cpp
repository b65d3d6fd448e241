/*
 * Holds a single handler and an enabled flag, and interception runs only while both are set.
 * Handing a key to the desktop turns catching off before the key is played again.
 */
#include "SimKeystrokeTap.h"

bool SimKeystrokeTap::install(Handler handler) {
    if (refuseInstall) {
        return false;
    }
    m_handler = std::move(handler);
    return true;
}

bool SimKeystrokeTap::setEnabled(bool enabled) {
    // Enabling without an installed handler, or while refused, leaves the tap disabled whatever
    // its previous state was.
    if (enabled && (refuseEnable || !m_handler)) {
        m_enabled = false;
        return false;
    }
    m_enabled = enabled;
    return true;
}

void SimKeystrokeTap::passToDesktop(const InputEvent& event) {
    m_enabled = false;
    if (onPassed) {
        onPassed(event);
    }
}

void SimKeystrokeTap::passToApplication(const InputEvent& event) {
    if (!onPassed) {
        return;
    }
    // Played as a press and a release: the user's own release stays caught.
    InputEvent played = event;
    // Alt is cleared so that the replayed key reaches the application as itself.
    played.modifierFlags &= ~ModifierFlag::Alt;
    onPassed(played);
    played.type = InputEventType::KeyUp;
    onPassed(played);
}

bool SimKeystrokeTap::intercept(const InputEvent& event) {
    if (!m_enabled || !m_handler) {
        return false;
    }
    // The copy keeps the handler alive if it reinstalls the tap.
    auto handler = m_handler;
    return handler(event);
}
