#pragma once

#include <memory>

#include "core/AppDelegateParts.h"
#include "core/AppNotifications.h"

// Stand-ins for the collaborators that are not built yet, so that the application starts
// and its hotkeys run: each does nothing and reports itself idle.
class PlaceholderParts {
public:
    PlaceholderParts();
    ~PlaceholderParts();
    /// The parts as the controller takes them.
    AppDelegateParts parts();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    AppNotifications m_notifications;
};
