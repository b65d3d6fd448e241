#pragma once

#include "core/ports/AccessPort.h"

class AccessibilityGuide;
class BlockedDictationWatcher;
class CaretLocator;

// The controller's accessibility helpers: caret preparation, the guide, and the watcher of
// dictation attempts made without access.
class AccessHelpers : public AccessPort {
public:
    AccessHelpers(CaretLocator& caret, AccessibilityGuide& guide, BlockedDictationWatcher& watcher)
        : m_caret(caret), m_guide(guide), m_watcher(watcher) {}

    void prepareForCaret(const RunningApplication& application) override;
    void armGuide() override;
    void startBlockedWatcher() override;
    void stopBlockedWatcher() override;
    bool isBlockedWatcherRunning() const override;

private:
    CaretLocator& m_caret;
    AccessibilityGuide& m_guide;
    BlockedDictationWatcher& m_watcher;
};
