#pragma once

#include <qcorotask.h>

// The synchronisation of settings with the service.
class SettingsSyncPort {
public:
    virtual ~SettingsSyncPort() = default;
    /// Starts watching and syncing.
    virtual void start() = 0;
    /// Runs one pull-and-push now (after the network came back, for instance).
    virtual QCoro::Task<> sync() = 0;
};
