/*
 * Records where a text should land and later tells whether the focus is still there.
 */
#include "InsertionTarget.h"

#include "platform/Workspace.h"

InsertionTarget InsertionTarget::current(const Workspace& workspace) {
    return {workspace.frontmostApplication(), workspace.focusedWindow()};
}

bool InsertionTarget::isStillFocused(const InsertionTarget& now) const {
    if (window && now.window) {
        return *window == *now.window;
    }
    // When either side lacks an application, the focus counts as unchanged only if neither names
    // one.
    if (!application || !now.application) {
        return !application && !now.application;
    }
    return application->processIdentifier == now.application->processIdentifier &&
           application->bundleIdentifier == now.application->bundleIdentifier;
}
