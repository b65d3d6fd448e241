#pragma once

#include <mutex>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

// References to AT-SPI objects given up on any thread and dropped on the AT-SPI thread,
// since dropping the last one changes libatspi's own tables.
class AtspiReleaseQueue {
public:
    /// Hands over one reference; safe on any thread.
    void push(AtspiAccessible* accessible);
    /// Drops every reference handed over; on the AT-SPI thread only.
    void drain();

private:
    std::mutex m_mutex;
    std::vector<AtspiAccessible*> m_pending;
};
