#pragma once

#include <atomic>
#include <string>

// What the elements reached from one application element share, read on both threads: the
// messaging time-out set on it, and whether it missed a deadline and has not answered since.
struct AtspiAppState {
    /// Milliseconds a call may take, both the caller's wait and the D-Bus time-out.
    std::atomic<int> timeoutMs{250};
    /// Set when a caller gave up waiting; cleared when the thread finishes a call to it.
    std::atomic<bool> stalled{false};
    /// Calls queued or running on the AT-SPI thread.
    std::atomic<int> inFlight{0};
    /// The bus name of the application last reached; AT-SPI thread only.
    std::string busName;
};
