#pragma once

#include "core/ports/AccessPort.h"

class BlockedDictationWatcher;
class CaretLocator;

// The controller's accessibility helpers: caret preparation and the watcher of dictation
// attempts made without access. The guide joins later.
class AccessHelpers : public AccessPort {
public:
    AccessHelpers(CaretLocator& caret, BlockedDictationWatcher& watcher)
        : m_caret(caret), m_watcher(watcher) {}

    void prepareForCaret(const RunningApplication& application) override;
    void armGuide() override {}
    void startBlockedWatcher() override;
    void stopBlockedWatcher() override;
    bool isBlockedWatcherRunning() const override;

private:
    CaretLocator& m_caret;
    BlockedDictationWatcher& m_watcher;
};
