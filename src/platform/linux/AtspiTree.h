#pragma once

#include <QtGlobal>
#include <string>

typedef struct _AtspiAccessible AtspiAccessible;

// Finding things in the desktop's accessibility tree; AT-SPI thread only. Every object
// returned carries a reference that the caller owns.
class AtspiTree {
public:
    /// The most children of one node that a walk looks at.
    static constexpr int maxChildren = 500;

    /// The application registered by this process, or null.
    static AtspiAccessible* applicationWithPid(qint64 pid);
    /// The application whose window is active, skipping the given process (ours: asking
    /// it would wait for the thread that is waiting for this answer), or null.
    static AtspiAccessible* activeApplication(qint64 skipPid);
    /// The application's active window, or null.
    static AtspiAccessible* activeWindow(AtspiAccessible* application);
    /// The active window, else the first one shown, or null.
    static AtspiAccessible* mainWindow(AtspiAccessible* application);
    /// The element with the keyboard focus inside the application, or null.
    static AtspiAccessible* focusedElement(AtspiAccessible* application);
    /// True when the object's state set holds the state (an AtspiStateType).
    static bool hasState(AtspiAccessible* accessible, int state);
    /// The bus name of the application the object belongs to; empty when it is gone.
    static std::string busName(AtspiAccessible* accessible);
    /// True when the application with this bus name answers a ping within the time-out.
    static bool answers(const std::string& busName, int timeoutMs);

private:
    static AtspiAccessible* focusedIn(AtspiAccessible* window);
    static AtspiAccessible* focusedByCollection(AtspiAccessible* window, bool* supported);
    static AtspiAccessible* focusedBySearch(AtspiAccessible* window);
};
