/*
 * Forwards each request on the controller's access port unchanged to the caret locator,
 * accessibility guide or blocked-dictation watcher it was built over, keeping no state of its own.
 */
#include "AccessHelpers.h"

#include "selection/AccessibilityGuide.h"
#include "selection/CaretLocator.h"
#include "service/BlockedDictationWatcher.h"

void AccessHelpers::prepareForCaret(const RunningApplication& application) {
    m_caret.prepare(application);
}

void AccessHelpers::armGuide() {
    m_guide.arm();
}

void AccessHelpers::startBlockedWatcher() {
    m_watcher.start();
}

void AccessHelpers::stopBlockedWatcher() {
    m_watcher.stop();
}

bool AccessHelpers::isBlockedWatcherRunning() const {
    return m_watcher.isRunning();
}
