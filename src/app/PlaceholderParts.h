#pragma once

#include <memory>

#include "core/AppDelegateParts.h"
#include "core/AppNotifications.h"

class BundleInfo;
class Clock;

// Stand-ins for the collaborators that are not built yet, so that the application starts
// and its hotkeys run: each does nothing and reports itself idle. The service client is the
// real one, but nobody is signed in and nothing leaves the machine.
class PlaceholderParts {
public:
    PlaceholderParts(Clock& clock, const BundleInfo& bundle);
    ~PlaceholderParts();
    /// The parts as the controller takes them.
    AppDelegateParts parts();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    AppNotifications m_notifications;
};
