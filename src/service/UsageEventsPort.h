#pragma once

#include <QDateTime>

#include "AppEventName.h"
#include "AppEventValue.h"

// The usage-event queue.
class UsageEventsPort {
public:
    virtual ~UsageEventsPort() = default;
    /// Once per launch, first of all.
    virtual void launched() = 0;
    /// Once per launch, after the account store started.
    virtual void start() = 0;
    /// Records newly granted permissions.
    virtual void checkPermissions() = 0;
    /// Appends an event.
    virtual void record(AppEventName name, const AppEventProperties& properties,
                        const QDateTime& at) = 0;
    /// A dictation was typed into an application: the first one ever is recorded with the
    /// prompt mode it was made in. Nothing by default.
    virtual void dictationTyped(bool /*promptMode*/) {}
};
